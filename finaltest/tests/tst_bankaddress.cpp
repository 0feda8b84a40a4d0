// A lab bank's address as test.ini or the bank tool's command line spells it: what is taken for
// an address, what it names, and why one is refused, without a server.
#include "bankerror.h"
#include "bankserver.h"

#include <QTest>

class TestBankAddress : public QObject
{
    Q_OBJECT
private slots:
    void meantAsAnAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("address");
        QTest::newRow("postgresql") << "postgresql://u@h/db" << true;
        QTest::newRow("postgres") << "postgres://u@h/db" << true;
        QTest::newRow("capitals") << "PostgreSQL://u@h/db" << true;
        // parse() reads the address trimmed, so the bank tool must not take it for a folder.
        QTest::newRow("line break before") << "\npostgres://u@h/db" << true;
        QTest::newRow("spaces around") << "  postgresql://u@h/db\t" << true;
        QTest::newRow("folder") << "/srv/bank" << false;
        QTest::newRow("folder named like one") << "/srv/postgresql://u@h/db" << false;
        QTest::newRow("another scheme") << "postgresqlx://u@h/db" << false;
        QTest::newRow("empty") << "" << false;
    }
    void meantAsAnAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, address);
        QCOMPARE(BankServer::isAddress(text), address);
    }

    void serversNamed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("full") << "postgresql://course_reader@lab-server:5433/course"
                              << "lab-server" << 5433 << "course_reader"
                              << "course" << QStringList{};
        QTest::newRow("default port") << "postgres://u@h/db"
                                      << "h" << 5432 << "u"
                                      << "db" << QStringList{};
        QTest::newRow("settings")
            << "postgresql://u@10.0.0.5/db?sslmode=verify-full&sslrootcert=/etc/ssl/lab.crt"
               "&connect_timeout=3&passfile=~/.pgpass"
            << "10.0.0.5" << 5432 << "u"
            << "db"
            << QStringList{"sslmode=verify-full", "sslrootcert=/etc/ssl/lab.crt",
                           "connect_timeout=3", "passfile=~/.pgpass"};
        QTest::newRow("IPv6 host") << "postgresql://u@[::1]:6000/db"
                                   << "::1" << 6000 << "u"
                                   << "db" << QStringList{};
        QTest::newRow("white space around") << "\n postgres://u@h/db \t"
                                            << "h" << 5432 << "u"
                                            << "db" << QStringList{};
    }
    void serversNamed()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, user);
        QFETCH(QString, database);
        QFETCH(QStringList, options);
        BankServer::Address address;
        try {
            address = BankServer::parse(text);
        } catch (const BankError &e) {
            QFAIL(qPrintable(e.text()));
        }
        QCOMPARE(address.host, host);
        QCOMPARE(address.port, port);
        QCOMPARE(address.user, user);
        QCOMPARE(address.database, database);
        QCOMPARE(address.options, options);
        // The address as the user reads it names the same server.
        const BankServer::Address shown = BankServer::parse(address.shown());
        QCOMPARE(shown.host, host);
        QCOMPARE(shown.port, port);
        QCOMPARE(shown.user, user);
        QCOMPARE(shown.database, database);
    }

    // Each refusal says why, and never repeats a password it was given.
    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        QTest::newRow("password") << "postgresql://u:sekret-Пароль@h/db"
                                  << "записан пароль";
        QTest::newRow("password as a setting") << "postgresql://u@h/db?password=sekret-Пароль"
                                               << "записан пароль";
        QTest::newRow("smuggled setting") << "postgresql://u@h/db?sslmode=disable%20host%3Devil"
                                          << "недопустимое значение";
        QTest::newRow("unknown setting") << "postgresql://u@h/db?service=x"
                                         << "не поддерживается";
        QTest::newRow("no host") << "postgresql:///db"
                                 << "нужен адрес вида";
        QTest::newRow("no database") << "postgresql://u@h/"
                                     << "нужен адрес вида";
        QTest::newRow("user with a space") << "postgresql://a%20b@h/db"
                                           << "нужен адрес вида";
        QTest::newRow("fragment") << "postgresql://u@h/db#x"
                                  << "нужен адрес вида";
        QTest::newRow("folder") << "//lab/course"
                                << "нужен адрес вида";
        QTest::newRow("port out of range") << "postgresql://u@h:70000/db"
                                           << "нужен адрес вида";
    }
    void refused()
    {
        QFETCH(QString, text);
        QFETCH(QString, words);
        try {
            BankServer::parse(text);
            QFAIL("taken");
        } catch (const BankError &e) {
            QVERIFY2(e.text().contains(words), qPrintable(e.text()));
            QVERIFY2(!e.text().contains(QStringLiteral("sekret")), qPrintable(e.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestBankAddress)
#include "tst_bankaddress.moc"
