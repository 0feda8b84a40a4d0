#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QSqlDatabase;
class QSqlError;

// A question bank on a PostgreSQL server: the table Test of a database, reached through Qt's
// PostgreSQL driver. The server keeps the bank for a whole computer lab; each computer names it
// in test.ini by an address such as postgresql://course_reader@lab-server:5432/course. No
// password ever stands in the address: the driver's library takes it from the user's password
// file (~/.pgpass, or the file that PGPASSFILE or the address's passfile= names).
namespace BankServer {

struct Address
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // libpq's own settings from the address (sslmode=require …), as "key=value" pairs.
    QStringList options;

    // The address as a user may read it: never with a password, which it never holds.
    QString shown() const;
};

// Whether the text is meant as a server's address rather than a folder.
bool isAddress(const QString &text);

// The address a text spells. Throws BankError with the reason it is none, in the user's words.
Address parse(const QString &text);

// ReadWrite: the bank's questions may be changed; ReadOnly: they are read and nothing may be
// changed; Exam: a student's test, which the server draws and checks (the functions course_draw
// and course_check), never reading a question's key.
enum class Access { ReadWrite, ReadOnly, Exam };

// How long a student's draw or check may keep the window waiting on the server, in seconds.
inline constexpr int kExamTimeoutSeconds = 10;

// Opens a connection of that name to the bank on the server and checks that the user may do
// what the access needs: for ReadWrite and ReadOnly, that the table Test is there with the
// fields of a question bank and that the user may read it (and write it, unless read only); for
// Exam, that the user may call the test's two functions. A read-only connection is also made
// read-only on the server's side. On failure no connection is left and BankError is thrown.
void connect(const Address &address, const QString &connection, Access access);

// Connects the named connection again, as connect() made it, after the server went away. Quiet
// when the server is still away: the next statement then fails as the last one did.
void reconnect(const QString &connection, Access access);

// Whether an error of a statement on a server connection means the connection is gone.
bool isConnectionLost(const QSqlDatabase &db);

// The server's or the driver's own words of an error, each line without libpq's indent.
QString engineText(const QSqlError &error);

} // namespace BankServer
