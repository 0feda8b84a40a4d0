#pragma once

#include "serverexam.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The checks of a test on a lab's server that wait for the server to grade them, kept on this
// computer so that none is lost when the server does not answer or the program ends: one file
// each in the user's own data folder (never in the course root), written whole before the
// check is first sent, and removed once the server has graded or refused it.
namespace KeptChecks {

struct Kept
{
    QString path;
    QString bank;   // the address of the bank whose server grades it
    QString keptAt; // when it was kept, in UTC: the order of sending
    ServerExam::Check check;
};

// A kept check as its file holds it; nothing when the bytes are no kept check (not JSON, no
// bank, no check id, no letters, over 64 KB). Its path is left empty.
std::optional<Kept> parse(const QByteArray &bytes);

// Where they lie: excel-course/kept-checks in the user's data folder (~/.local/share).
QString folder();

// Keeps the check for the bank of that address. Throws BankError when it cannot be written.
void keep(const QString &bank, const ServerExam::Check &check);

// The checks kept for the bank of that address, oldest first. A file that is no kept check is
// passed over and left where it is.
QList<Kept> of(const QString &bank);

// Removes a kept check once it needs keeping no more.
void forget(const Kept &kept);
// The same, by the check's id.
void forgetCheck(const QString &id);

} // namespace KeptChecks
