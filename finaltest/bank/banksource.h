#pragma once

#include "bankfile.h"
#include "bankquery.h"
#include "bankserver.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

class QSqlError;

// Where a program's question bank lies: the file Test.db in the program folder, or a server
// that test.ini beside the program names. A lab's computers read the bank through the address
// under Bank=; only the teacher's computer holds the writer's address under BankWriter=.
struct BankSource
{
    static constexpr auto kReaderKey = "Bank";
    static constexpr auto kWriterKey = "BankWriter";

    QString folder;
    // Set when the bank is on a server.
    std::optional<BankServer::Address> server;

    // The bank of the program in that folder, for reading only or for writing too. Throws
    // BankError when test.ini cannot be read or names a server wrongly, and when a bank on a
    // server is to be written from a computer without the writer's address.
    static BankSource of(const QString &folder, bool forWriting);
    // The bank whose questions are to be read, keys and all: on a server, through the writer's
    // address where this computer has one (the teacher's), else through the reader's, with which
    // a lab's server lets a student sit the test and read nothing. Throws as of() does.
    static BankSource forReading(const QString &folder);
};

// A connection of its own to a bank, file or server, closed and removed when it goes, and the
// running of statements on it. Each gets a name no other connection of the program has, made from
// `prefix`. The one place where a bank's place decides between the file and the server. Throws
// BankError when it cannot connect.
class BankConnection
{
public:
    BankConnection(const QString &prefix, const BankSource &source, BankServer::Access serverAccess,
                   BankFile::Access fileAccess, int busyTimeoutMs = BankQuery::kBusyTimeoutMs);
    ~BankConnection();
    BankConnection(const BankConnection &) = delete;
    BankConnection &operator=(const BankConnection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool isServer() const { return m_server; }

    // A query on the connection; one that could not be made again while the server was away is
    // tried once more, and BankError thrown when it still cannot be.
    QSqlQuery newQuery() const;
    // Runs the query (or the given statement), waiting while another run holds the bank locked,
    // up to the busy timeout. False on any other failure.
    bool exec(QSqlQuery &query, const QString &sql = QString()) const;
    // Runs the statement with these values bound in turn, as exec() does. A server answers a
    // prepared statement in three round trips (prepare, execute, deallocate): statements whose
    // values are all whole numbers go to it in one, with the numbers written into the text.
    bool execute(QSqlQuery &query, const QString &sql, const QVariantList &values) const;
    // The same, throwing BankError with `what` on failure.
    void run(QSqlQuery &query, const QString &what) const;
    void run(QSqlQuery &query, const QString &sql, const QVariantList &values,
             const QString &what) const;
    // Throws BankError: what failed, then the engine's text. A server's connection that was lost
    // is made again first, so that the next statement works once the server answers.
    [[noreturn]] void fail(const QString &what, const QSqlError &error) const;
    // After a failed statement: whether a server's connection was lost, in which case it is
    // made again (quietly, when the server is still away).
    bool reconnectIfLost() const;

private:
    QString m_name;
    bool m_server = false;
    BankServer::Access m_serverAccess;
    int m_busyTimeoutMs;
};
