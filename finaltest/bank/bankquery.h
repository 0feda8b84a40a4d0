#pragma once

#include <QString>

class QSqlError;
class QSqlQuery;

// Running statements on the bank's file, shared by the file checks and the bank.
namespace BankQuery {

// How long a statement waits by default for another run that holds the bank locked.
inline constexpr int kBusyTimeoutMs = 5000;

// Runs the query (or the given statement), waiting while another run holds the bank locked,
// up to the timeout. False on any other failure, or when the wait runs out.
bool exec(QSqlQuery &query, int busyTimeoutMs, const QString &sql = QString());

// Throws BankError: what failed, in the user's words, then the engine's own text.
[[noreturn]] void fail(const QString &what, const QSqlError &error);

} // namespace BankQuery
