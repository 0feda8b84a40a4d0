/*
 * Finds out from the settings file whether the bank is a local file or on a server, and keeps one
 * named Qt connection to it for the life of an object. BankSource reads the address;
 * BankConnection opens it through BankServer or BankFile and runs statements through BankQuery,
 * which waits while the bank is locked. A failed statement is not repeated after a lost server
 * connection: the error is thrown, but the connection is made again first, so that the next
 * operation can work.
 */
#include "banksource.h"

#include "bankerror.h"
#include "bankquery.h"
#include "settingsfile.h"

#include <QSqlError>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace {

const QString kConnectionLost = QStringLiteral(
    "Связь с сервером банка вопросов прервалась; повторите, когда сервер снова ответит.");

} // namespace

BankSource BankSource::forReading(const QString &folder)
{
    BankSource source = of(folder, false);
    if (!source.server)
        return source;
    const SettingsFile::Contents settings = SettingsFile::read(SettingsFile::path(folder));
    // A writer line, where there is one, serves for reading too: the reader's user may have the
    // right to take the test but not to read the table.
    return SettingsFile::value(settings.bytes, kWriterKey).value_or(QByteArray()).isEmpty()
               ? source
               : of(folder, true);
}

BankSource BankSource::of(const QString &folder, bool forWriting)
{
    BankSource source;
    source.folder = folder;
    const QString settingsPath = SettingsFile::path(folder);
    SettingsFile::Contents settings;
    try {
        settings = SettingsFile::read(settingsPath);
    } catch (const BankError &e) {
        throw BankError(QStringLiteral("Не удалось узнать, где банк вопросов.\n") + e.text());
    }
    const QString reader =
        QString::fromUtf8(SettingsFile::value(settings.bytes, kReaderKey).value_or(QByteArray()));
    const QString writer =
        QString::fromUtf8(SettingsFile::value(settings.bytes, kWriterKey).value_or(QByteArray()));
    // No reader line means the local file. A writer line alone is refused, since ignoring it would
    // quietly open that file instead of the server's bank.
    if (reader.isEmpty()) {
        if (!writer.isEmpty())
            throw BankError(QStringLiteral("В файле %1 есть строка %2=, но нет строки %3= с "
                                           "адресом банка вопросов для чтения.")
                                .arg(SettingsFile::shown(settingsPath), QLatin1String(kWriterKey),
                                     QLatin1String(kReaderKey)));
        return source; // the file beside the program
    }
    if (forWriting && writer.isEmpty())
        throw BankError(
            QStringLiteral("Банк вопросов лежит на сервере, а на этом компьютере его можно только "
                           "читать: в файле %1 нет строки %2= с подключением для записи. Вопросы "
                           "изменяют на компьютере учителя.")
                .arg(SettingsFile::shown(settingsPath), QLatin1String(kWriterKey)));
    const QString key = QLatin1String(forWriting ? kWriterKey : kReaderKey);
    try {
        source.server = BankServer::parse(forWriting ? writer : reader);
    } catch (const BankError &e) {
        throw BankError(QStringLiteral("Строка %1= в файле %2:\n%3")
                            .arg(key, SettingsFile::shown(settingsPath), e.text()));
    }
    return source;
}

BankConnection::BankConnection(const QString &prefix, const BankSource &source,
                               BankServer::Access serverAccess, BankFile::Access fileAccess,
                               int busyTimeoutMs)
    : m_server(source.server.has_value()), m_serverAccess(serverAccess),
      m_busyTimeoutMs(busyTimeoutMs)
{
    static std::atomic<int> counter{0};
    // Qt finds connections by name, and adding a name again replaces the earlier one. The counter
    // keeps them apart: prefix "bank" gives bank-1, then bank-2.
    m_name = QStringLiteral("%1-%2").arg(prefix).arg(++counter);
    // The destructor does not run when a constructor throws, so this relies on both calls removing
    // their connection on failure.
    if (m_server)
        BankServer::connect(*source.server, m_name, serverAccess);
    else
        BankFile::connect(source.folder, m_name, busyTimeoutMs, fileAccess);
}

QSqlQuery BankConnection::newQuery() const
{
    const QSqlDatabase database = db();
    if (m_server && !database.isOpen()) {
        BankServer::reconnect(m_name, m_serverAccess);
        // Copies of a QSqlDatabase share one connection, so reopening it by name shows in this
        // handle as well.
        if (!database.isOpen())
            BankQuery::fail(kConnectionLost, database.lastError());
    }
    return QSqlQuery(database);
}

bool BankConnection::exec(QSqlQuery &query, const QString &sql) const
{
    return BankQuery::exec(query, m_busyTimeoutMs, sql);
}

bool BankConnection::execute(QSqlQuery &query, const QString &sql, const QVariantList &values) const
{
    // Also true for an empty list, so a server statement without values is sent as it stands.
    const bool numbers = std::all_of(values.begin(), values.end(), [](const QVariant &value) {
        const int type = value.typeId();
        return type == QMetaType::LongLong || type == QMetaType::Int;
    });
    if (m_server && numbers) {
        QString text;
        qsizetype next = 0;
        for (const QChar c : sql) {
            // Whole numbers go into the text without quotes: "Nomer = ?" with 7 becomes "Nomer =
            // 7". A ? inside a quoted literal would be replaced too, so the SQL must hold none.
            if (c == QLatin1Char('?') && next < values.size())
                text += QString::number(values[next++].toLongLong());
            else
                text += c;
        }
        return exec(query, text);
    }
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    // Without a text, BankQuery::exec runs the prepared statement with its bound values.
    return exec(query);
}

void BankConnection::run(QSqlQuery &query, const QString &what) const
{
    if (!exec(query))
        fail(what, query.lastError());
}

void BankConnection::run(QSqlQuery &query, const QString &sql, const QVariantList &values,
                         const QString &what) const
{
    if (!execute(query, sql, values))
        fail(what, query.lastError());
}

void BankConnection::fail(const QString &what, const QSqlError &error) const
{
    // The caller took the error before this reconnects, so the message still gives the first
    // failure's reason.
    if (reconnectIfLost())
        BankQuery::fail(what + QLatin1Char('\n') + kConnectionLost, error);
    BankQuery::fail(what, error);
}

bool BankConnection::reconnectIfLost() const
{
    // A server that went away and came back leaves this connection broken for good: connect
    // again, so that the next operation works once the server answers.
    if (!m_server || !BankServer::isConnectionLost(db()))
        return false;
    BankServer::reconnect(m_name, m_serverAccess);
    // Tells that the connection was lost, not that it is back; if the server is still away,
    // newQuery() tries again.
    return true;
}

BankConnection::~BankConnection()
{
    // The handle is a temporary, gone before the removal, because Qt warns about removing a
    // connection still in use. Queries from newQuery() must be gone by then too.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}
