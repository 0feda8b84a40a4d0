#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The results journal: one row for every check of an attempt that gave a mark, kept in the bank
// beside the questions (the table Journal of Test.db, or of the lab's server). It is off unless
// test.ini beside the program says Journal=on.
struct JournalEntry
{
    qint64 id = 0; // given by the table
    // The attempt's own id, the same for each of its checks, and which check this is (1, 2 …).
    QString attempt;
    int check = 0;
    QString student;
    QString group;
    QString computer;
    QDateTime began; // when the attempt was drawn
    QDateTime checked;
    int correct = 0;
    int mark = 0;
    // Position by position: the number of the question drawn, the letter marked, its key.
    QList<qint64> questions;
    QStringList answers;
    QStringList keys;

    bool operator==(const JournalEntry &) const = default;
};

namespace Journal {

inline constexpr auto kSettingKey = "Journal";
// What a student's name and group may hold, in characters.
inline constexpr int kMaxTextCharacters = 100;

// Whether test.ini in the folder turns the journal on. A file that cannot be read turns nothing
// on: the bank's opening says what is wrong with it.
bool isOn(const QString &folder);

// Writes the entry into Test.db in one transaction, making its Journal table the first time. A
// bank on a server has its journal rows written by the server's check of an attempt (see Exam);
// writing one here is refused. Throws BankError.
void write(const QString &folder, const JournalEntry &entry);

// Every entry, newest first, read as the teacher may: from Test.db, or from the server through
// the writer's connection. Throws BankError.
QList<JournalEntry> read(const QString &folder);

struct Filter
{
    QString group;                 // exactly, ignoring letter case; empty: any
    QString name;                  // a part of the student's name, ignoring letter case; empty: any
    std::optional<QDate> from, to; // the local day of the check, both ends included
};
QList<JournalEntry> filtered(const QList<JournalEntry> &entries, const Filter &filter);

// The groups that stand in the entries, sorted, each once whatever the letter case.
QStringList groups(const QList<JournalEntry> &entries);

} // namespace Journal
