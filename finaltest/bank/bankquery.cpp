#include "bankquery.h"

#include "bankerror.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

// SQLite's codes for a bank another run holds locked; a server makes a writer wait by itself.
bool isBusy(const QSqlQuery &query)
{
    if (!query.driver() || query.driver()->dbmsType() != QSqlDriver::SQLite)
        return false;
    const QSqlError error = query.lastError();
    const int code = error.nativeErrorCode().toInt();
    return (code & 0xff) == 5 /* SQLITE_BUSY */ || (code & 0xff) == 6 /* SQLITE_LOCKED */;
}

// SQLite's reasons in the user's words. Its codes are numbers of up to four digits (an
// extended code keeps the primary one in its low byte); a server's are five-character SQLSTATEs.
QString sqliteReason(const QString &code)
{
    if (code.isEmpty() || code.size() >= 5)
        return {};
    switch (code.toInt() & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("Банк вопросов занят другой программой, которая держит его "
                              "заблокированным. Закройте её или повторите позже.");
    case 8: // SQLITE_READONLY
        return QStringLiteral("Файл банка открыт только для чтения.");
    case 10: // SQLITE_IOERR
        return QStringLiteral("Ошибка ввода-вывода при работе с диском.");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("Файл повреждён или не является базой данных SQLite.");
    case 13: // SQLITE_FULL
        return QStringLiteral("Диск заполнен.");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("Файл банка не удалось открыть.");
    default:
        return {};
    }
}

} // namespace

namespace BankQuery {

bool exec(QSqlQuery &query, int busyTimeoutMs, const QString &sql)
{
    QDeadlineTimer deadline(busyTimeoutMs);
    for (;;) {
        if (sql.isEmpty() ? query.exec() : query.exec(sql))
            return true;
        if (!isBusy(query) || deadline.hasExpired())
            return false;
        // Short polls with a little jitter: a run writing in a loop frees the lock for well
        // under a millisecond between two posts, and the waiting runs take turns fairly.
        QThread::usleep(500 + QRandomGenerator::global()->bounded(2000));
    }
}

void fail(const QString &what, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    QString reason = sqliteReason(code);
    // A server's refusal in the user's words; other texts as the database gave them.
    if (reason.isEmpty()) {
        reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        reason = reason.trimmed();
        if (code == QLatin1String("42501") || code == QLatin1String("25006"))
            reason.prepend(QStringLiteral("Нет прав на запись в банк вопросов на сервере.\n"));
    }
    throw BankError(what + QLatin1Char('\n') + reason);
}

} // namespace BankQuery
