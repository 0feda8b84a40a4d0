#include "bankquery.h"

#include "bankerror.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

bool isBusy(const QSqlError &error)
{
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
        if (!isBusy(query.lastError()) || deadline.hasExpired())
            return false;
        // Short polls with a little jitter: a run writing in a loop frees the lock for well
        // under a millisecond between two posts, and the waiting runs take turns fairly.
        QThread::usleep(500 + QRandomGenerator::global()->bounded(2000));
    }
}

void fail(const QString &what, const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    throw BankError(what + QStringLiteral("\n") + text.trimmed());
}

} // namespace BankQuery
