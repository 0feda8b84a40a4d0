#pragma once

#include "banksource.h"
#include "bankwriter.h"
#include "questionrecord.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <functional>
#include <vector>

// The throwaway PostgreSQL server that CTest starts for the tests (scripts/pgserver): its port,
// its administrator through its socket, and the two roles of a lab, whose passwords stand in the
// password file that PGPASSFILE names.
namespace LabServer {

inline QString fileIn(const QString &name)
{
    QFile file(QDir(QStringLiteral(PG_SERVER_DIR)).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

inline int port()
{
    return fileIn(QStringLiteral("port")).toInt();
}

inline QString passfile()
{
    return QDir(QStringLiteral(PG_SERVER_DIR)).filePath(QStringLiteral("passfile"));
}

// Whether the server was started; call first in initTestCase().
inline bool isRunning()
{
    qputenv("PGPASSFILE", passfile().toLocal8Bit());
    return port() > 0 && QFile::exists(passfile());
}

inline QString address(const QString &role, const QString &database)
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(role).arg(port()).arg(database);
}

// Runs `work` on a connection of the server's administrator to a database, through the socket,
// and removes the connection after it.
template <typename Work> void asAdmin(const QString &database, Work work)
{
    const QString name = QStringLiteral("labserver-admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(fileIn(QStringLiteral("socket")));
        db.setPort(port());
        db.setUserName(QStringLiteral("course_admin"));
        db.setDatabaseName(database);
        db.open();
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Runs statements as the server's administrator in a database; false, with the server's words
// in *error, when one fails.
inline bool admin(const QString &database, const QStringList &statements, QString *error = nullptr)
{
    bool ok = false;
    asAdmin(database, [&](QSqlDatabase &db) {
        ok = db.isOpen();
        QSqlQuery query(db);
        for (const QString &sql : statements) {
            if (!ok)
                break;
            ok = query.exec(sql);
        }
        if (!ok && error)
            *error = db.isOpen() ? query.lastError().text() : db.lastError().text();
    });
    return ok;
}

// The administrator's answer to one statement in a database: its first column, row after row;
// a failure as one row that says so.
inline QStringList adminRows(const QString &database, const QString &sql)
{
    QStringList rows;
    asAdmin(database, [&](QSqlDatabase &db) {
        if (!db.isOpen()) {
            rows << QStringLiteral("failed: ") + db.lastError().text();
            return;
        }
        QSqlQuery query(db);
        if (!query.exec(sql))
            rows << QStringLiteral("failed: ") + query.lastError().text();
        while (query.next())
            rows << query.value(0).toString();
    });
    return rows;
}

// Runs one of the lab's scripts (labbank.sql, labbank-upgrade.sql …) with psql in a database,
// as the server's administrator does, for the two roles of the test server; false, with psql's
// words in *error, when it fails.
inline bool runScript(const QString &database, const QString &script, QString *error = nullptr)
{
    QProcess psql;
    psql.setProcessChannelMode(QProcess::MergedChannels);
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
                fileIn(QStringLiteral("socket")), QStringLiteral("-p"), QString::number(port()),
                QStringLiteral("-U"), QStringLiteral("course_admin"), QStringLiteral("-d"),
                database, QStringLiteral("-v"), QStringLiteral("reader=course_reader"),
                QStringLiteral("-v"), QStringLiteral("writer=course_writer"), QStringLiteral("-f"),
                script});
    const bool ok = psql.waitForFinished(60000) && psql.exitStatus() == QProcess::NormalExit &&
                    psql.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromUtf8(psql.readAll()) + psql.errorString();
    return ok;
}

inline QString labScript(const QString &name)
{
    return QDir(QStringLiteral(LAB_SQL_DIR)).filePath(name);
}

// A database of that name holding the lab's tables, empty; made anew when it was there.
inline bool freshDatabase(const QString &database, QString *error = nullptr)
{
    return admin(QStringLiteral("postgres"),
                 {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database),
                  QStringLiteral("CREATE DATABASE %1").arg(database)},
                 error) &&
           runScript(database, labScript(QStringLiteral("labbank.sql")), error);
}

// What every server test's initTestCase() does: the server of scripts/pgserver must be running,
// the test gets a fresh database of its own, and its own user data folder. A failed check here ends
// the whole test.
inline void setUpTestCase(const QString &database)
{
    // The checks a student's computer keeps for the server go to a folder of the test's own.
    static QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QVERIFY2(isRunning(), "the test server of scripts/pgserver is not running");
    QString error;
    QVERIFY2(freshDatabase(database, &error), qPrintable(error));
}

// The lab's tables in the database, empty, with numbers starting at 1 again: the schema made
// anew, and the lab's script run in it.
inline bool freshTable(const QString &database, QString *error = nullptr)
{
    return admin(database,
                 {QStringLiteral("DROP SCHEMA public CASCADE"),
                  QStringLiteral("CREATE SCHEMA public")},
                 error) &&
           runScript(database, labScript(QStringLiteral("labbank.sql")), error);
}

// test.ini of a lab computer in the folder: the reader's address, and the writer's on the
// teacher's computer.
inline bool writeSettings(const QString &folder, const QString &database, bool teacher)
{
    QFile file(QDir(folder).filePath(QStringLiteral("test.ini")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text =
        "[General]\nBank=" + address(QStringLiteral("course_reader"), database).toUtf8() + "\n";
    if (teacher)
        text += "BankWriter=" + address(QStringLiteral("course_writer"), database).toUtf8() + "\n";
    return file.write(text) == text.size();
}

// Record n of the test banks: "Вопрос n", options "Ответ A на вопрос n" …, right letter
// "ABCD"[n % 4].
inline QuestionRecord numberedRecord(qint64 n)
{
    static const QString letters = QStringLiteral("ABCD");
    QuestionRecord record;
    record.nomer = n;
    record.setValue(Field::Vopros, QStringLiteral("Вопрос %1").arg(n));
    for (int k = 0; k < 4; ++k)
        record.setValue(Field(int(Field::OtvetA) + k),
                        QStringLiteral("Ответ %1 на вопрос %2").arg(letters[k]).arg(n));
    record.setValue(Field::Otvet, letters.mid(int(((n % 4) + 4) % 4), 1));
    return record;
}

// Stores records bearing exactly these numbers straight on the server, as the administrator,
// and moves the table's next number past the highest.
inline bool insertNumbered(const QString &database, const std::vector<qint64> &numbers,
                           QString *error = nullptr)
{
    QStringList statements;
    QStringList rows;
    const auto flush = [&] {
        if (!rows.isEmpty())
            statements << QStringLiteral("INSERT INTO Test OVERRIDING SYSTEM VALUE VALUES %1")
                              .arg(rows.join(QStringLiteral(", ")));
        rows.clear();
    };
    for (const qint64 n : numbers) {
        const QuestionRecord r = numberedRecord(n);
        QStringList values{QString::number(n)};
        for (int f = 1; f < kFieldCount; ++f)
            values << (r.values[size_t(f)].isNull()
                           ? QStringLiteral("NULL")
                           : QStringLiteral("'%1'").arg(r.values[size_t(f)]));
        rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (rows.size() == 1000)
            flush();
    }
    flush();
    if (!numbers.empty())
        statements << QStringLiteral(
            "SELECT setval('test_nomer_seq', (SELECT MAX(Nomer) FROM Test))");
    return admin(database, statements, error);
}

// Runs scripts/pgserver on the test server: "kill" or "restart".
inline bool control(const QString &action)
{
    QProcess script;
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(PG_SERVER_SCRIPT), action, QStringLiteral(PG_SERVER_DIR)});
    return script.waitForFinished(90000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

// A bank of the same records in either place: the file Test.db in a fresh folder, or the table
// Test of a database on the test server, named in test.ini in the fresh folder. Either way a
// QuestionBank set to the folder finds it.
struct BankPlace
{
    QTemporaryDir dir;
    bool server = false;
    QString database;
    bool ready = false;
    QString error;

    BankPlace(bool onServer, const QString &databaseName, const std::vector<qint64> &numbers = {},
              bool teacher = true)
        : server(onServer), database(databaseName)
    {
        if (server) {
            ready = freshTable(database, &error) && insertNumbered(database, numbers, &error) &&
                    writeSettings(dir.path(), database, teacher);
        } else {
            ready = BankWriter::write(dir.path(), int(numbers.size()),
                                      [&](int i) { return numberedRecord(numbers[size_t(i)]); });
        }
    }
    QString folder() const { return dir.path(); }
};

} // namespace LabServer
