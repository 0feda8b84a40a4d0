/*
 * Keeps the results of checks in the Journal table and gives them back as lists of entries. write
 * adds one row to a file bank's journal, creating the table when needed, and refuses a bank on a
 * server; read takes the rows from either kind, newest first. Both rely on one column list and on
 * paired helpers that turn times and letter lists into text and back. filtered and groups work on
 * a list already read and do not touch the database.
 */
#include "journal.h"

#include "bankerror.h"
#include "bankfile.h"
#include "bankquery.h"
#include "banksource.h"
#include "settingsfile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// The order is shared by the values bound in write() and the column indices in read(), where Nomer
// comes first and moves Attempt to 1. A change here must be made in both, in the count below and
// in the table.
const QString kColumns = QStringLiteral("Attempt, CheckNo, Student, Grp, Computer, Began, Checked, "
                                        "Correct, Mark, Questions, Answers, Keys");
constexpr int kColumnCount = 12;

// The file's journal, made by the first check that writes one. The server's comes with the
// lab's table, from labbank.sql, and its rows are written by the server's own check.
const QString kCreateFileTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS Journal (Nomer INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Attempt VARCHAR(40) NOT NULL, CheckNo INTEGER NOT NULL, Student VARCHAR(100) NOT NULL, "
    "Grp VARCHAR(100) NOT NULL, Computer VARCHAR(255) NOT NULL, Began VARCHAR(30) NOT NULL, "
    "Checked VARCHAR(30) NOT NULL, Correct INTEGER NOT NULL, Mark INTEGER NOT NULL, "
    "Questions VARCHAR(500) NOT NULL, Answers VARCHAR(100) NOT NULL, "
    "Keys VARCHAR(100) NOT NULL)");

// Times are kept as text in UTC, which sorts as time does on both engines.
QString timeText(const QDateTime &time)
{
    // A check at 12:30 in a UTC+3 zone is stored as 09:30 with a "Z". The fixed layout lets ORDER
    // BY on the text give the order in time.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime timeOf(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs); // its "Z" makes it UTC
}

// An empty mark is kept as "-", so that each position keeps its place in the list.
QString joined(const QStringList &letters)
{
    // Marks A, none, C become "A - C". Without the dash split() would return two letters and C
    // would move to the second position.
    QStringList kept;
    for (const QString &letter : letters)
        kept << (letter.isEmpty() ? QStringLiteral("-") : letter);
    return kept.join(QLatin1Char(' '));
}

// The reverse of joined(): "A - C" gives A, an empty mark and C. Extra spaces add no positions,
// and an empty text gives an empty list.
QStringList split(const QString &text)
{
    QStringList letters = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &letter : letters) {
        if (letter == QLatin1String("-"))
            letter.clear();
    }
    return letters;
}

// The journal's own connection: the teacher only reads it, a student's attempt only adds to it.
BankConnection connectTo(const BankSource &source, bool teacher)
{
    // The server access is read-only in both cases, because write() turns a server bank away
    // before it connects.
    return BankConnection(QStringLiteral("journal"), source, BankServer::Access::ReadOnly,
                          teacher ? BankFile::Access::ReadOnly : BankFile::Access::ReadWrite);
}

} // namespace

namespace Journal {

// Off unless the setting is one of four words, in any case of letters: "On" and "1" switch it on,
// a missing key does not. A settings file that cannot be read also means off here, not an
// exception.
bool isOn(const QString &folder)
{
    SettingsFile::Contents settings;
    try {
        settings = SettingsFile::read(SettingsFile::path(folder));
    } catch (const BankError &) {
        return false; // the bank's opening tells what is wrong with the file
    }
    const QByteArray value =
        SettingsFile::value(settings.bytes, kSettingKey).value_or(QByteArray()).toLower();
    return value == "on" || value == "yes" || value == "true" || value == "1";
}

void write(const QString &folder, const JournalEntry &entry)
{
    const QString what = QStringLiteral("Не удалось записать результат в журнал.");
    const BankSource source = BankSource::of(folder, false);
    // Tested before connecting, so that a check graded by the server does not get a second row
    // from this computer.
    if (source.server)
        throw BankError(what + QStringLiteral("\nНа сервере результат в журнал записывает "
                                              "проверка самого сервера."));
    const BankConnection connection = connectTo(source, false);
    // The handle and the query are declared after the connection, so they are destroyed before it.
    QSqlDatabase db = connection.db();
    QSqlQuery query(db);
    // Runs before every insert; IF NOT EXISTS makes it do nothing once the table is there.
    if (!BankQuery::exec(query, BankQuery::kBusyTimeoutMs, kCreateFileTable))
        BankQuery::fail(what, query.lastError());
    if (!db.transaction())
        BankQuery::fail(what, db.lastError());
    QStringList numbers;
    for (const qint64 number : entry.questions)
        numbers << QString::number(number);
    // One "?" and eleven ", ?" make the twelve placeholders. Names and answers are bound as
    // values, so a quote in a student's name cannot break the statement.
    query.prepare(QStringLiteral("INSERT INTO Journal (%1) VALUES (?%2)")
                      .arg(kColumns, QStringLiteral(", ?").repeated(kColumnCount - 1)));
    for (const QVariant &value :
         QVariantList{entry.attempt, entry.check, entry.student, entry.group, entry.computer,
                      timeText(entry.began), timeText(entry.checked), entry.correct, entry.mark,
                      numbers.join(QLatin1Char(' ')), joined(entry.answers), joined(entry.keys)})
        query.addBindValue(value);
    if (!BankQuery::exec(query, BankQuery::kBusyTimeoutMs)) {
        // The error is copied first, because the rollback may replace it and the real reason would
        // be lost.
        const QSqlError error = query.lastError();
        db.rollback();
        BankQuery::fail(what, error);
    }
    // Releases the statement before the commit.
    query.finish();
    // A commit can fail, on a locked file for one, and leave the transaction open, so it is rolled
    // back.
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        BankQuery::fail(what, error);
    }
}

QList<JournalEntry> read(const QString &folder)
{
    const QString what = QStringLiteral("Не удалось прочитать журнал результатов.");
    const BankConnection connection = connectTo(BankSource::of(folder, true), true);
    QSqlQuery query(connection.db());
    // The rows are walked once from first to last, so the driver need not keep those already
    // passed.
    query.setForwardOnly(true);
    // sqlite_master exists only in SQLite, so a server is not asked.
    if (!connection.isServer()) {
        // A file whose students never checked an attempt has no journal yet.
        if (!BankQuery::exec(query, BankQuery::kBusyTimeoutMs,
                             QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                            "name = 'Journal' COLLATE NOCASE")))
            BankQuery::fail(what, query.lastError());
        // No table means no results yet, which is an empty list and not an error.
        if (!query.next())
            return {};
        query.finish();
    }
    if (!BankQuery::exec(query, BankQuery::kBusyTimeoutMs,
                         QStringLiteral("SELECT Nomer, %1 FROM Journal ORDER BY Checked DESC, "
                                        "Nomer DESC")
                             .arg(kColumns)))
        BankQuery::fail(what, query.lastError());
    QList<JournalEntry> entries;
    while (query.next()) {
        JournalEntry entry;
        entry.id = query.value(0).toLongLong();
        entry.attempt = query.value(1).toString();
        entry.check = query.value(2).toInt();
        entry.student = query.value(3).toString();
        entry.group = query.value(4).toString();
        entry.computer = query.value(5).toString();
        entry.began = timeOf(query.value(6).toString());
        entry.checked = timeOf(query.value(7).toString());
        entry.correct = query.value(8).toInt();
        entry.mark = query.value(9).toInt();
        // A piece that is not a number becomes 0 instead of being dropped, so the questions stay
        // in step with the answers and keys.
        for (const QString &number :
             query.value(10).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            entry.questions << number.toLongLong();
        entry.answers = split(query.value(11).toString());
        entry.keys = split(query.value(12).toString());
        entries << entry;
    }
    // next() returns false on an error as well as at the end. Without this test a journal read
    // halfway would pass for a complete one.
    if (query.lastError().isValid())
        BankQuery::fail(what, query.lastError());
    return entries;
}

// A row stays only if it meets all the conditions set; an empty or unset one does not restrict.
// The group must match whole, the name may match in part, and both end days are included.
QList<JournalEntry> filtered(const QList<JournalEntry> &entries, const Filter &filter)
{
    QList<JournalEntry> kept;
    for (const JournalEntry &entry : entries) {
        // The day is taken in local time: a check at 22:30 UTC belongs to the next day in a UTC+3
        // zone.
        const QDate day = entry.checked.toLocalTime().date();
        if ((!filter.group.isEmpty() &&
             entry.group.compare(filter.group, Qt::CaseInsensitive) != 0) ||
            (!filter.name.isEmpty() && !entry.student.contains(filter.name, Qt::CaseInsensitive)) ||
            (filter.from && day < *filter.from) || (filter.to && day > *filter.to))
            continue;
        kept << entry;
    }
    return kept;
}

// Each group keeps the spelling of the first row that has it, so the order of the entries decides
// which one is shown.
QStringList groups(const QList<JournalEntry> &entries)
{
    QStringList names;
    for (const JournalEntry &entry : entries) {
        // "9А" and "9а" are one group, as the filter takes them.
        if (!names.contains(entry.group, Qt::CaseInsensitive))
            names << entry.group;
    }
    // Sorted by the rules of the user's language, not by character codes.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    return names;
}

} // namespace Journal
