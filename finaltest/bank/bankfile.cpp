#include "bankfile.h"

#include "bankerror.h"
#include "bankquery.h"
#include "bankschema.h"
#include "questionrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <atomic>

namespace {

// SQLite's own wait between our polls. Its waits grow to 100 ms, and a run that writes in a
// loop frees the lock for well under a millisecond between two posts, so long waits could miss
// every gap; BankQuery::exec polls instead.
constexpr int kEngineWaitMs = 10;

void checkStructure(const QSqlDatabase &db, const QString &path, int busyTimeoutMs)
{
    using BankQuery::exec;
    using BankQuery::fail;
    const QString shown = QDir::toNativeSeparators(path);
    QSqlQuery query(db);
    if (!exec(query, busyTimeoutMs, QStringLiteral("PRAGMA table_info(Test)")))
        fail(QStringLiteral("Файл %1 повреждён или не является банком вопросов.").arg(shown),
             query.lastError());
    QStringList names;
    bool numberIsKey = false;
    while (query.next()) {
        names << query.value(1).toString();
        if (names.last().compare(QLatin1String("Nomer"), Qt::CaseInsensitive) == 0)
            numberIsKey = query.value(2).toString().compare(QLatin1String("INTEGER"),
                                                            Qt::CaseInsensitive) == 0 &&
                          query.value(5).toInt() == 1;
    }
    query.finish();
    bool same = names.size() == kFieldCount && numberIsKey;
    for (int i = 0; same && i < names.size(); ++i)
        same = names[i].compare(QLatin1String(kFields[size_t(i)].name), Qt::CaseInsensitive) == 0;
    if (!same)
        throw BankError(QStringLiteral("Файл %1 не является банком вопросов: в нём нет таблицы "
                                       "Test с полями %2.")
                            .arg(shown, BankSchema::columns()));

    // A file cut short still carries its full length in the header; reading it would fail
    // somewhere in the middle, so refuse it at once.
    if (!exec(query, busyTimeoutMs,
              QStringLiteral("SELECT * FROM pragma_page_count(), pragma_page_size()")) ||
        !query.next())
        fail(QStringLiteral("Банк вопросов %1 повреждён.").arg(shown), query.lastError());
    const qint64 expectedSize = query.value(0).toLongLong() * query.value(1).toLongLong();
    query.finish();
    if (QFileInfo(path).size() < expectedSize)
        throw BankError(
            QStringLiteral("Банк вопросов %1 повреждён: файл короче, чем должен быть.").arg(shown));
}

// A bank in WAL mode is read through a shared-memory file beside it, which a reader must be able
// to create or write; in a folder it may not write, SQLite cannot read the bank at all.
bool isWalMode(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header[18] == 2 &&
           header[19] == 2;
}

bool mayWriteBeside(const QString &path)
{
    const QFileInfo shm(path + QStringLiteral("-shm"));
    if (shm.exists())
        return shm.isWritable();
    return QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

void drop(const QString &connection)
{
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

namespace BankFile {

QString find(const QString &folder)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(QLatin1String(kFileName));
    if (QFileInfo::exists(exact))
        return exact;
    // The bank keeps its name whatever case the file system or a copy gave its letters.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(QLatin1String(kFileName), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return exact;
}

QString connect(const QString &folder, const QString &connection, int busyTimeoutMs, Access access)
{
    const bool readOnly = access == Access::ReadOnly;
    if (folder.isEmpty())
        throw BankError(QStringLiteral("Не задана папка банка вопросов."));
    const QString path = find(folder);
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw BankError(QStringLiteral("Банк вопросов не найден: %1").arg(shown));
    if (!info.isFile())
        throw BankError(QStringLiteral("На месте банка вопросов %1 лежит не файл.").arg(shown));
    if (readOnly && !info.isReadable())
        throw BankError(QStringLiteral("Нет прав на чтение банка вопросов %1.").arg(shown));
    if (!readOnly && (!info.isReadable() || !info.isWritable()))
        throw BankError(
            QStringLiteral("Нет прав на чтение и запись банка вопросов %1.").arg(shown));
    // Storing a record writes a journal beside the bank.
    if (!readOnly && !QFileInfo(info.absolutePath()).isWritable())
        throw BankError(QStringLiteral("Нет прав на запись в папку банка вопросов %1: чтобы "
                                       "записывать вопросы, нужно право создавать в ней файлы.")
                            .arg(QDir::toNativeSeparators(info.absolutePath())));
    if (isWalMode(path) && !mayWriteBeside(path))
        throw BankError(QStringLiteral("Банк вопросов %1 нельзя прочитать: он сохранён в режиме "
                                       "WAL, а для чтения такого банка нужно право записи в его "
                                       "папку.")
                            .arg(shown));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // mode=rw or ro: a missing file is an error instead of a new empty database.
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setQuery(readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1%2")
                .arg(kEngineWaitMs)
                .arg(readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            BankQuery::fail(QStringLiteral("Не удалось открыть банк вопросов %1.").arg(shown),
                            error);
        }
    }
    try {
        checkStructure(QSqlDatabase::database(connection, false), path, busyTimeoutMs);
    } catch (const BankError &) {
        drop(connection);
        throw;
    }
    return path;
}

void create(const QString &path)
{
    if (QFileInfo::exists(path))
        throw BankError(
            QStringLiteral("Файл %1 уже существует.").arg(QDir::toNativeSeparators(path)));
    static std::atomic<int> counter{0};
    const QString connection = QStringLiteral("bankfile-create-%1").arg(++counter);
    QString failure;
    QSqlError error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = QStringLiteral("Не удалось создать банк вопросов %1.").arg(path);
            error = db.lastError();
        } else {
            QSqlQuery query(db);
            if (!query.exec(BankSchema::createTable())) {
                failure = QStringLiteral("Не удалось создать таблицу банка вопросов.");
                error = query.lastError();
            }
        }
    }
    drop(connection);
    if (!failure.isEmpty())
        BankQuery::fail(failure, error);
}

} // namespace BankFile
