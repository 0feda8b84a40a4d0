#pragma once

#include "bankfile.h"
#include "bankserver.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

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
};

// A connection of its own to a bank, file or server, closed and removed when it goes. Each gets
// a name no other connection of the program has, made from `prefix`.
class BankConnection
{
public:
    BankConnection(const QString &prefix, const BankSource &source, BankServer::Access serverAccess,
                   BankFile::Access fileAccess);
    ~BankConnection();
    BankConnection(const BankConnection &) = delete;
    BankConnection &operator=(const BankConnection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool isServer() const { return m_server; }

private:
    QString m_name;
    bool m_server = false;
};
