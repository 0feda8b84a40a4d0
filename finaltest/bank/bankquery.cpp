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
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // A server's refusal in the user's words; SQLite's texts say enough by themselves.
    const QString code = error.nativeErrorCode();
    QString reason;
    if (code == QLatin1String("42501") || code == QLatin1String("25006"))
        reason = QStringLiteral("Нет прав на запись в банк вопросов на сервере.\n");
    throw BankError(what + QStringLiteral("\n") + reason + text.trimmed());
}

} // namespace BankQuery
