#pragma once

#include "bankserver.h"

#include <QString>

#include <optional>

// Moves a whole question bank between a file and a server, either way, keeping every question
// with its number and the number the bank gives next, so that a school can put its Test.db on
// the lab's server and take a copy back.
namespace BankCopy {

// One end of a copy: the file Test.db of a folder, or the table Test on a server.
struct Place
{
    QString folder;
    std::optional<BankServer::Address> server;

    // A postgresql:// address names a server; anything else a folder. Throws BankError for an
    // address that is not one.
    static Place of(const QString &argument);
    QString shown() const;
};

struct Result
{
    qint64 count = 0;
    // The next number each bank gives, the same in both.
    qint64 nextNumber = 1;
    // Whether the source would not tell the last number it gave, so the next one follows the
    // highest copied number instead.
    bool nextNumberGuessed = false;
};

// Copies every record of `from` into `to`: a new file (the folder may not hold Test.db yet) or an
// empty table on the server, through the writer's connection. Everything is written in one
// transaction, read back and compared before it is committed; on any failure nothing stays written
// and BankError says why. A text longer than its field keeps (a file made by another program may
// hold one) is refused rather than cut.
Result copy(const Place &from, const Place &to);

} // namespace BankCopy
