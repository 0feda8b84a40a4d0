/*
 * Keeps the question table in an SQLite file and moves a cursor over it: one record held in
 * memory, with changes that wait there until they are posted. open() finds the file, registers a
 * named Qt connection and checks the table; after that each operation fetches that connection by
 * name and runs its SQL through one retry loop that waits out locks. append() and setValue() touch
 * memory alone, post() writes, cancel() restores the copy taken before the change. Moves to
 * another record settle the pending one first. Engine errors become BankError, with the state left
 * so that the caller can go on or cancel.
 */
#include "questionbank.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <atomic>

namespace {

// How long an operation waits for another run that holds the bank locked.
constexpr int kBusyTimeoutMs = 5000;
// SQLite's own wait between our polls. Its waits grow to 100 ms, and a run that writes in a
// loop frees the lock for well under a millisecond between two posts, so long waits could miss
// every gap; short polls with a little jitter take turns fairly.
constexpr int kEngineWaitMs = 10;

// Same order as Field, because recordFrom() reads the columns by position. The "no such table"
// message of checkStructure() shows this list too.
const QString kColumns = QStringLiteral("Nomer, Vopros, OtvetA, OtvetB, OtvetC, OtvetD, OtvetE, Otvet");

// SQLite does not enforce the VARCHAR lengths; setValue() does the cutting. AUTOINCREMENT keeps
// the number of a deleted question from being given again.
const QString kSchema = QStringLiteral(
    "CREATE TABLE Test ("
    "Nomer INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Vopros VARCHAR(200), OtvetA VARCHAR(200), OtvetB VARCHAR(200), OtvetC VARCHAR(200), "
    "OtvetD VARCHAR(200), OtvetE VARCHAR(200), Otvet VARCHAR(2))");

// The engine's own words are preferred; the general Qt text steps in when the engine gave none, as
// when the driver itself fails.
QString engineText(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw BankError(what + QStringLiteral("\n") + engineText(error));
}

bool isBusy(const QSqlError &error)
{
    // Extended result codes carry the primary code in their low byte: 261 & 0xff is 5, so a
    // special kind of busy counts as busy too. An empty code turns into 0, which is no lock.
    const int code = error.nativeErrorCode().toInt();
    return (code & 0xff) == 5 /* SQLITE_BUSY */ || (code & 0xff) == 6 /* SQLITE_LOCKED */;
}

// The query must stand on a row and have selected kColumns. A NULL text comes out as an empty
// string.
QuestionRecord recordFrom(const QSqlQuery &query)
{
    QuestionRecord record;
    record.nomer = query.value(0).toInt();
    for (int i = 1; i < kFieldCount; ++i)
        record.values[i] = query.value(i).toString();
    return record;
}

// Qt's connection names are shared by the whole process, and adding a name twice replaces the
// first connection, so each bank object and each createFile() call takes a fresh number.
QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("questionbank-%1").arg(++counter);
}

} // namespace

QString QuestionRecord::value(Field field) const
{
    return field == Field::Nomer ? QString::number(nomer) : values[size_t(field)];
}

// With size 2, a text of "a", an emoji and "b" gives 1 unit, then 3, and keeps "a" and the emoji
// whole. A size of 0 gives an empty text; half a pair standing alone counts as one character.
QString cutToCharacters(const QString &text, int size)
{
    // A character outside the basic plane takes two UTF-16 units; both stay or both go.
    qsizetype units = 0;
    for (int n = 0; n < size && units < text.size(); ++n) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size()
                          && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

QuestionBank::QuestionBank() : m_connection(newConnectionName()) {}

QuestionBank::~QuestionBank()
{
    close();
}

void QuestionBank::createFile(const QString &path)
{
    // SQLite would open an existing file just as readily and the table would be added to it, so
    // the check has to come before opening.
    if (QFileInfo::exists(path))
        throw BankError(QStringLiteral("Файл %1 уже существует.").arg(QDir::toNativeSeparators(path)));
    const QString connection = newConnectionName();
    {
        // The handle and the query live in this inner block because Qt wants no user of a
        // connection left when removeDatabase() is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            fail(QStringLiteral("Не удалось создать банк вопросов %1.").arg(path), db.lastError());
        QSqlQuery query(db);
        const bool created = query.exec(kSchema);
        // Copied before finish() and close(), so that the message still has the cause of the
        // failed CREATE.
        const QSqlError error = query.lastError();
        query.finish();
        db.close();
        if (!created)
            fail(QStringLiteral("Не удалось создать таблицу банка вопросов."), error);
    }
    QSqlDatabase::removeDatabase(connection);
}

// An empty sql means that the query is already prepared and bound; otherwise the text is run
// directly. On false, the query's lastError() tells the caller why.
bool QuestionBank::exec(QSqlQuery &query, const QString &sql) const
{
    // The deadline is tested after a try, so a timeout of 0 still makes one attempt.
    QDeadlineTimer deadline(m_busyTimeoutMs < 0 ? kBusyTimeoutMs : m_busyTimeoutMs);
    for (;;) {
        if (sql.isEmpty() ? query.exec() : query.exec(sql))
            return true;
        // Faults other than a lock return at once, since waiting would not cure them.
        if (!isBusy(query.lastError()) || deadline.hasExpired())
            return false;
        // Sleeps 500 to 2499 microseconds; the random part keeps two waiting runs from polling in
        // step.
        QThread::usleep(500 + QRandomGenerator::global()->bounded(2000));
    }
}

void QuestionBank::run(QSqlQuery &query, const QString &what) const
{
    if (!exec(query))
        fail(what, query.lastError());
}

// Takes effect at the next open(); a bank that is already open stays with its file.
void QuestionBank::setLocation(const QString &folder)
{
    m_location = folder;
}

// The registered connection is itself the open flag. That is why a failed open() must remove it
// again, and close() as well.
bool QuestionBank::isOpen() const
{
    return QSqlDatabase::contains(m_connection);
}

QString QuestionBank::findFile() const
{
    const QDir dir(m_location);
    const QString exact = dir.filePath(QLatin1String(kFileName));
    if (QFileInfo::exists(exact))
        return exact;
    // The bank keeps its name whatever case the file system or a copy gave its letters.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    // Folders and hidden entries are searched too, so that open() can say what is wrong with a
    // "TEST.DB" that is a folder. With no match the exact path is returned, for the "not found"
    // message.
    for (const QString &entry : entries) {
        if (entry.compare(QLatin1String(kFileName), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return exact;
}

// The checks on the path come before the connection, so their failures leave nothing to undo.
// Later failures remove the connection, and open() can simply be called again.
void QuestionBank::open()
{
    if (isOpen())
        return;
    if (m_location.isEmpty())
        throw BankError(QStringLiteral("Не задана папка банка вопросов."));

    const QString path = findFile();
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw BankError(QStringLiteral("Банк вопросов не найден: %1").arg(shown));
    if (!info.isFile())
        throw BankError(QStringLiteral("На месте банка вопросов %1 лежит не файл.").arg(shown));
    if (!info.isReadable() || !info.isWritable())
        throw BankError(
            QStringLiteral("Нет прав на чтение и запись банка вопросов %1.").arg(shown));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        // mode=rw: a missing file is an error instead of a new empty database.
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setQuery(QStringLiteral("mode=rw"));
        // Full encoding keeps characters of the folder name from being read as URL syntax: a "#"
        // becomes %23 instead of starting a fragment.
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        // Without the URI option SQLite would take the whole URL for a file name. The short engine
        // timeout leaves the real waiting to exec().
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kEngineWaitMs));
        if (!db.open()) {
            // The error is copied and the handle emptied first, as the connection may be removed
            // only when nothing uses it.
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            fail(QStringLiteral("Не удалось открыть банк вопросов %1.").arg(shown), error);
        }
    }
    // Set before checkStructure(), which needs the path for its messages and for the file size.
    m_filePath = path;
    try {
        checkStructure();
        m_hasCurrent = false;
        m_pending = Pending::None;
        m_modified = false;
        // An empty table is no error here: the fetch returns false and the bank opens without a
        // current record. The 0 is not used, as the clause has no placeholder.
        fetchCurrent(QStringLiteral("ORDER BY Nomer LIMIT 1"), 0);
    } catch (const BankError &) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        m_filePath.clear();
        throw;
    }
}

void QuestionBank::checkStructure()
{
    const QString shown = QDir::toNativeSeparators(m_filePath);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    if (!exec(query, QStringLiteral("PRAGMA table_info(Test)")))
        fail(QStringLiteral("Файл %1 повреждён или не является банком вопросов.").arg(shown),
             query.lastError());
    QStringList names;
    bool numberIsKey = false;
    while (query.next()) {
        names << query.value(1).toString();
        if (names.last().compare(QLatin1String("Nomer"), Qt::CaseInsensitive) == 0)
            numberIsKey = query.value(2).toString().compare(QLatin1String("INTEGER"),
                                                             Qt::CaseInsensitive) == 0
                          && query.value(5).toInt() == 1;
    }
    query.finish();
    QStringList expected;
    for (const FieldInfo &f : kFields)
        expected << QLatin1String(f.name);
    // Equal sizes are tested first, which keeps expected[i] in range. Names must also stand in
    // field order, letter case aside.
    bool same = names.size() == expected.size() && numberIsKey;
    for (int i = 0; same && i < names.size(); ++i)
        same = names[i].compare(expected[i], Qt::CaseInsensitive) == 0;
    if (!same)
        throw BankError(QStringLiteral("Файл %1 не является банком вопросов: в нём нет таблицы "
                                       "Test с полями %2.")
                            .arg(shown, kColumns));

    // A file cut short still carries its full length in the header; reading it would fail
    // somewhere in the middle, so refuse it at once.
    if (!exec(query, QStringLiteral("SELECT * FROM pragma_page_count(), pragma_page_size()"))
        || !query.next())
        fail(QStringLiteral("Банк вопросов %1 повреждён.").arg(shown), query.lastError());
    // 3 pages of 4096 bytes need 12288; a file of 8192 is refused, a longer one passes. The 64-bit
    // product holds for banks above 2 GB.
    const qint64 expectedSize = query.value(0).toLongLong() * query.value(1).toLongLong();
    query.finish();
    if (QFileInfo(m_filePath).size() < expectedSize)
        throw BankError(
            QStringLiteral("Банк вопросов %1 повреждён: файл короче, чем должен быть.").arg(shown));
}

void QuestionBank::close()
{
    if (!isOpen())
        return;
    {
        // The false keeps database() from opening the connection as a side effect. The block ends
        // the handle's life before the removal.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_filePath.clear();
    m_hasCurrent = false;
    m_pending = Pending::None;
    m_modified = false;
}

void QuestionBank::requireOpen() const
{
    if (!isOpen())
        throw BankError(QStringLiteral("Банк вопросов не открыт."));
}

int QuestionBank::recordCount() const
{
    requireOpen();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!exec(query, QStringLiteral("SELECT COUNT(*) FROM Test")) || !query.next())
        fail(QStringLiteral("Не удалось сосчитать вопросы банка."), query.lastError());
    return query.value(0).toInt();
}

// Makes the first row of the clause current. When no row fits it returns false and leaves the
// current record alone; locate() relies on that, while first() and remove() clear it themselves.
// The clause goes into the SQL as it is, so it must be fixed text, with at most one question mark
// for the number.
bool QuestionBank::fetchCurrent(const QString &where, int number)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT %1 FROM Test %2").arg(kColumns, where));
    if (where.contains(QLatin1Char('?')))
        query.addBindValue(number);
    run(query, QStringLiteral("Не удалось прочитать вопрос из банка."));
    if (!query.next()) {
        // next() returns false both at the end and on a fault; the error tells them apart.
        if (query.lastError().isValid())
            fail(QStringLiteral("Не удалось прочитать вопрос из банка."), query.lastError());
        return false;
    }
    m_current = recordFrom(query);
    m_hasCurrent = true;
    return true;
}

void QuestionBank::first()
{
    requireOpen();
    settlePending();
    if (!fetchCurrent(QStringLiteral("ORDER BY Nomer LIMIT 1"), 0)) {
        m_current = QuestionRecord();
        m_hasCurrent = false;
    }
}

// The pending record is settled even if the number then turns out to be missing.
bool QuestionBank::locate(int nomer)
{
    requireOpen();
    settlePending();
    return fetchCurrent(QStringLiteral("WHERE Nomer = ?"), nomer);
}

QString QuestionBank::value(Field field) const
{
    requireOpen();
    return m_hasCurrent ? m_current.value(field) : QString();
}

// A post() that fails throws through here, so the caller's move does not happen and the typed
// values stay pending.
void QuestionBank::settlePending()
{
    if (m_pending == Pending::None)
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void QuestionBank::append()
{
    requireOpen();
    settlePending();
    // Copied after settling, so cancel() returns to what was current then and not to a half-typed
    // record. Nothing is written yet; the number stays 0 until post().
    m_before = m_current;
    m_hadCurrentBefore = m_hasCurrent;
    m_current = QuestionRecord();
    m_hasCurrent = true;
    m_pending = Pending::Started;
    m_modified = false;
}

void QuestionBank::setValue(Field field, const QString &text)
{
    requireOpen();
    if (field == Field::Nomer)
        throw BankError(QStringLiteral("Номер вопроса даёт банк; его нельзя изменить."));
    if (!m_hasCurrent)
        throw BankError(QStringLiteral("В банке нет текущего вопроса."));
    const QString cut = cutToCharacters(text, fieldInfo(field).size);
    QString &slot = m_current.values[size_t(field)];
    // Compared after the cut: a text that differs only beyond the field's size is no change and
    // makes nothing pending.
    if (slot == cut)
        return;
    // The copy is taken at the first change alone. Taken at each change, it would make cancel()
    // undo just the last one. For a new record append() has already made it.
    if (m_pending == Pending::None) {
        m_before = m_current;
        m_hadCurrentBefore = true;
        m_pending = Pending::Edited;
    }
    slot = cut;
    m_modified = true;
}

void QuestionBank::post()
{
    requireOpen();
    if (m_pending == Pending::None)
        return;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (m_pending == Pending::Started) {
        query.prepare(QStringLiteral("INSERT INTO Test (Vopros, OtvetA, OtvetB, OtvetC, OtvetD, "
                                     "OtvetE, Otvet) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    } else {
        query.prepare(QStringLiteral("UPDATE Test SET Vopros = ?, OtvetA = ?, OtvetB = ?, "
                                     "OtvetC = ?, OtvetD = ?, OtvetE = ?, Otvet = ? "
                                     "WHERE Nomer = ?"));
    }
    // Binding is by position: the seven texts in field order, then the number for the WHERE of the
    // UPDATE.
    for (int i = 1; i < kFieldCount; ++i)
        query.addBindValue(m_current.values[i]);
    if (m_pending == Pending::Edited)
        query.addBindValue(m_current.nomer);
    // If this throws, the pending state is untouched, so the same record can be posted again or
    // cancelled.
    run(query, QStringLiteral("Не удалось записать вопрос в банк."));

    int nomer = m_current.nomer;
    if (m_pending == Pending::Started) {
        // No matched row means that the question is gone. The record then stays pending until it
        // is cancelled.
        nomer = query.lastInsertId().toInt();
    } else if (query.numRowsAffected() == 0) {
        throw BankError(QStringLiteral("Вопрос № %1 уже удалён из банка другим пользователем.")
                            .arg(nomer));
    }
    // Cleared before the read below, so that a failing read cannot lead to the same question being
    // inserted twice.
    m_pending = Pending::None;
    m_modified = false;
    // Read the record back, so that the number the bank gave shows at once.
    fetchCurrent(QStringLiteral("WHERE Nomer = ?"), nomer);
}

void QuestionBank::cancel()
{
    if (m_pending == Pending::None)
        return;
    m_current = m_before;
    m_hasCurrent = m_hadCurrentBefore;
    m_pending = Pending::None;
    m_modified = false;
}

// Cancelling first makes the current record a stored one again, so its number can be compared.
// With 3, 5 and 9 in the bank, removing a current 5 moves to 9, and removing a current 9 moves to
// 5. A number that is not there is no error.
void QuestionBank::remove(int nomer)
{
    requireOpen();
    cancel();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM Test WHERE Nomer = ?"));
    query.addBindValue(nomer);
    run(query, QStringLiteral("Не удалось удалить вопрос из банка."));
    if (m_hasCurrent && m_current.nomer == nomer) {
        // Like a grid, move on to the next record, or to the one before at the end.
        if (!fetchCurrent(QStringLiteral("WHERE Nomer > ? ORDER BY Nomer LIMIT 1"), nomer)
            && !fetchCurrent(QStringLiteral("WHERE Nomer < ? ORDER BY Nomer DESC LIMIT 1"), nomer)) {
            m_current = QuestionRecord();
            m_hasCurrent = false;
        }
    }
}

// The inner LIMIT stops the count early: asking for 20 looks at no more than 20 rows, however
// large the bank.
bool QuestionBank::hasAtLeast(int count) const
{
    requireOpen();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Test LIMIT ?)"));
    query.addBindValue(count);
    if (!exec(query) || !query.next())
        fail(QStringLiteral("Не удалось сосчитать вопросы банка."), query.lastError());
    return query.value(0).toInt() >= count;
}

std::pair<int, int> QuestionBank::numberRange() const
{
    requireOpen();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Two subqueries, so that each is answered from the end of the table's tree.
    if (!exec(query, QStringLiteral(
            "SELECT (SELECT MIN(Nomer) FROM Test), (SELECT MAX(Nomer) FROM Test)"))
        || !query.next())
        fail(QStringLiteral("Не удалось прочитать номера вопросов."), query.lastError());
    // Both values are NULL for an empty table and come out as 0 and 0.
    return {query.value(0).toInt(), query.value(1).toInt()};
}

// Looks at stored rows without moving the current record or settling a pending one, unlike
// locate().
bool QuestionBank::exists(int nomer) const
{
    requireOpen();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT 1 FROM Test WHERE Nomer = ?"));
    query.addBindValue(nomer);
    run(query, QStringLiteral("Не удалось прочитать номера вопросов."));
    return query.next();
}

// Ranks start at 0: with numbers 3, 5 and 9, rank 1 gives 5. The message counts from 1. OFFSET
// steps over the skipped rows, so high ranks cost more.
int QuestionBank::numberAtRank(int rank) const
{
    requireOpen();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT Nomer FROM Test ORDER BY Nomer LIMIT 1 OFFSET ?"));
    query.addBindValue(rank);
    run(query, QStringLiteral("Не удалось прочитать номера вопросов."));
    if (!query.next())
        throw BankError(QStringLiteral("В банке нет вопроса с порядковым номером %1.").arg(rank + 1));
    return query.value(0).toInt();
}

// Reads in pages by number: with 3, 5 and 9 and a limit of 2, after 0 gives 3 and 5, after 5 gives
// 9. Rows removed between two calls shift nothing, as they would with an offset. Pending changes
// are not included.
QList<QuestionRecord> QuestionBank::recordsAfter(int after, int limit) const
{
    requireOpen();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Rows are read once in order, so Qt need not keep the ones already passed; it has to be set
    // before the query runs.
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT %1 FROM Test WHERE Nomer > ? ORDER BY Nomer LIMIT ?").arg(kColumns));
    query.addBindValue(after);
    query.addBindValue(limit);
    run(query, QStringLiteral("Не удалось прочитать вопросы банка."));
    QList<QuestionRecord> records;
    while (query.next())
        records.append(recordFrom(query));
    return records;
}
