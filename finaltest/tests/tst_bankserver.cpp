// The bank's behaviour on the file and on a PostgreSQL server alike, and what the server adds:
// two roles, and clear errors for everything that can be wrong with the lab's set-up.
#include "attempt.h"
#include "labserver.h"
#include "questionbank.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <set>

namespace {

const QString kDatabase = QStringLiteral("tst_bankserver");

void addQuestion(QuestionBank &bank, const QString &question)
{
    bank.append();
    bank.setValue(Field::Vopros, question);
    bank.setValue(Field::OtvetA, question + QStringLiteral(" A"));
    bank.setValue(Field::Otvet, QStringLiteral("A"));
    bank.post();
}

// The message of the BankError an action throws; empty when it throws none.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BankError &e) {
        return e.text();
    }
    return QString();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestBankServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LabServer::setUpTestCase(kDatabase); }

    // Every test of the bank itself runs on the file and on the server.
    void places_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    void numbersRunFromOneAndAreNeverReused_data() { places_data(); }
    void numbersRunFromOneAndAreNeverReused()
    {
        QFETCH(bool, server);
        LabServer::BankPlace place(server, kDatabase);
        QVERIFY2(place.ready, qPrintable(place.error));
        QuestionBank bank;
        bank.setLocation(place.folder());
        bank.open();
        QVERIFY(!bank.hasCurrent());
        for (int i = 1; i <= 5; ++i) {
            addQuestion(bank, QString::number(i));
            QCOMPARE(bank.current().nomer, i); // the number shows at once
        }
        bank.remove(5);
        bank.remove(3);
        bank.close();
        bank.open();
        QCOMPARE(bank.current().nomer, 1);
        addQuestion(bank, QStringLiteral("6"));
        QCOMPARE(bank.current().nomer, 6);
        QCOMPARE(bank.recordCount(), 4);
        QCOMPARE(bank.reader().numberRangeOfAtLeast(1).value(),
                 std::make_pair(qint64(1), qint64(6)));
        QVERIFY(bank.reader().record(4).has_value());
        QVERIFY(!bank.reader().record(3).has_value());
        QCOMPARE(bank.reader().numberAtRank(2), 4);
        QVERIFY(bank.reader().numberRangeOfAtLeast(4).has_value());
        QVERIFY(!bank.reader().numberRangeOfAtLeast(5).has_value());
        QVERIFY(!bank.locate(3));
        QCOMPARE(bank.current().nomer, 6); // a miss leaves the record where it was
    }

    void pendingRecordsAreStoredIfChangedAndDroppedIfNot_data() { places_data(); }
    void pendingRecordsAreStoredIfChangedAndDroppedIfNot()
    {
        QFETCH(bool, server);
        LabServer::BankPlace place(server, kDatabase);
        QVERIFY2(place.ready, qPrintable(place.error));
        QuestionBank bank;
        bank.setLocation(place.folder());
        bank.open();
        addQuestion(bank, QStringLiteral("one"));
        bank.append();
        bank.append();
        bank.first();
        QCOMPARE(bank.recordCount(), 1);

        bank.append();
        bank.setValue(Field::Vopros, QStringLiteral("two"));
        bank.first(); // stores it
        QVERIFY(bank.locate(2));
        QCOMPARE(bank.value(Field::Vopros), QStringLiteral("two"));

        bank.setValue(Field::OtvetE, QStringLiteral("E"));
        bank.first(); // writes the change back
        bank.append();
        bank.setValue(Field::Vopros, QStringLiteral("dropped by close"));
        bank.close();
        bank.open();
        QCOMPARE(bank.recordCount(), 2);
        QVERIFY(bank.locate(2));
        QCOMPARE(bank.value(Field::OtvetE), QStringLiteral("E"));
    }

    void textsAreCutAndRoundTrip_data() { places_data(); }
    void textsAreCutAndRoundTrip()
    {
        QFETCH(bool, server);
        LabServer::BankPlace place(server, kDatabase);
        QVERIFY2(place.ready, qPrintable(place.error));
        QuestionBank bank;
        bank.setLocation(place.folder());
        bank.open();
        const QString cyrillic =
            QStringLiteral("Что вычисляет =СУММ(B1:B5)?\r\nЁё «кавычки» 'и' \"такие\" ; \\");
        const QString emoji = QString(199, QLatin1Char('x')) + QStringLiteral("😀");
        const QString tooLong = QStringLiteral("щ").repeated(250);
        bank.append();
        bank.setValue(Field::Vopros, cyrillic);
        bank.setValue(Field::OtvetA, emoji);
        bank.setValue(Field::OtvetB, tooLong);
        bank.setValue(Field::Otvet, QStringLiteral("ABC"));
        bank.post();
        const qint64 nomer = bank.current().nomer;
        bank.close();
        bank.open();
        QVERIFY(bank.locate(nomer));
        QCOMPARE(bank.value(Field::Vopros), cyrillic);
        QCOMPARE(bank.value(Field::OtvetA), emoji); // 200 characters, the last a pair of halves
        QCOMPARE(bank.value(Field::OtvetB), tooLong.left(200));
        QCOMPARE(bank.value(Field::Otvet), QStringLiteral("AB"));
        QCOMPARE(bank.value(Field::OtvetC), QString());
    }

    // Two editors on one record, each storing the field it changed: neither puts back the
    // other's old value.
    void twoEditorsLoseNoEdit_data() { places_data(); }
    void twoEditorsLoseNoEdit()
    {
        QFETCH(bool, server);
        LabServer::BankPlace place(server, kDatabase, {1, 2, 3, 4, 5});
        QVERIFY2(place.ready, qPrintable(place.error));
        QuestionBank a, b;
        for (QuestionBank *bank : {&a, &b}) {
            bank->setLocation(place.folder());
            bank->open();
            QVERIFY(bank->locate(5));
        }
        a.setValue(Field::Vopros, QStringLiteral("Вопрос от A"));
        a.post();
        b.setValue(Field::OtvetA, QStringLiteral("Ответ от B"));
        b.post();
        QCOMPARE(b.value(Field::Vopros), QStringLiteral("Вопрос от A")); // read back after storing

        // One removes the record the other is changing: told, not stored as a new one.
        QVERIFY(a.locate(4));
        QVERIFY(b.locate(4));
        a.remove(4);
        b.setValue(Field::Vopros, QStringLiteral("поздно"));
        QVERIFY(errorOf([&] { b.post(); }).contains(QStringLiteral("уже удалён")));

        QuestionBank check;
        check.setLocation(place.folder());
        check.open();
        QCOMPARE(check.reader().record(5)->value(Field::Vopros), QStringLiteral("Вопрос от A"));
        QCOMPARE(check.reader().record(5)->value(Field::OtvetA), QStringLiteral("Ответ от B"));
        QCOMPARE(check.reader().record(5)->value(Field::OtvetB),
                 QStringLiteral("Ответ B на вопрос 5"));
        QVERIFY(!check.reader().record(4).has_value());
        QCOMPARE(check.recordCount(), 4);
    }

    // Numbers of any size: the draw finds 20 distinct questions, and a record is reached and
    // removed by its own number only.
    void numbersOfAnySize_data() { places_data(); }
    void numbersOfAnySize()
    {
        QFETCH(bool, server);
        std::vector<qint64> numbers{-7, -1};
        for (qint64 i = 0; i < 25; ++i)
            numbers.push_back((qint64(1) << 31) + 1000 * i);
        numbers.push_back(1099511627778);
        LabServer::BankPlace place(server, kDatabase, numbers);
        QVERIFY2(place.ready, qPrintable(place.error));
        QuestionBank bank;
        bank.setLocation(place.folder());
        bank.setReadOnly(true);
        bank.open();
        QCOMPARE(bank.current().nomer, -7);
        QCOMPARE(bank.reader().numberRangeOfAtLeast(1).value(),
                 std::make_pair(qint64(-7), qint64(1099511627778)));

        Attempt attempt;
        QVERIFY(attempt.draw(bank));
        std::set<qint64> drawn;
        for (int position = 1; position <= Attempt::kSize; ++position) {
            const qint64 n = attempt.number(position);
            drawn.insert(n);
            QVERIFY(std::find(numbers.begin(), numbers.end(), n) != numbers.end());
            QCOMPARE(attempt.question(position), LabServer::numberedRecord(n));
        }
        QCOMPARE(int(drawn.size()), Attempt::kSize);
        bank.close();

        bank.setReadOnly(false);
        bank.open();
        QVERIFY(bank.locate(1099511627778));
        bank.setValue(Field::Vopros, QStringLiteral("большой"));
        bank.post();
        bank.remove(-1);
        QCOMPARE(bank.recordCount(), int(numbers.size()) - 1);
        QCOMPARE(bank.reader().record(1099511627778)->value(Field::Vopros),
                 QStringLiteral("большой"));
        QVERIFY(!bank.reader().record(-1));
        QCOMPARE(bank.reader().record(-7)->value(Field::Vopros), QStringLiteral("Вопрос -7"));
        addQuestion(bank, QStringLiteral("новый"));
        QCOMPARE(bank.current().nomer, 1099511627779);
    }

    // A bank opened for reading refuses every change and keeps the records as they were.
    void readingOnlyRefusesChanges_data() { places_data(); }
    void readingOnlyRefusesChanges()
    {
        QFETCH(bool, server);
        LabServer::BankPlace place(server, kDatabase, {1, 2, 3});
        QVERIFY2(place.ready, qPrintable(place.error));
        QuestionBank bank;
        bank.setLocation(place.folder());
        bank.setReadOnly(true);
        bank.open();
        bank.setValue(Field::Vopros, QStringLiteral("изменён"));
        QVERIFY(!errorOf([&] { bank.post(); }).isEmpty());
        bank.cancel();
        bank.append();
        bank.setValue(Field::Vopros, QStringLiteral("новый"));
        const QString refusal = errorOf([&] { bank.post(); });
        QVERIFY(!refusal.isEmpty());
        if (server)
            QVERIFY2(refusal.contains(QStringLiteral("Нет прав на запись")), qPrintable(refusal));
        bank.cancel();
        QVERIFY(!errorOf([&] { bank.remove(2); }).isEmpty());
        bank.close();
        bank.open();
        QCOMPARE(bank.recordCount(), 3);
        QCOMPARE(bank.reader().record(1), LabServer::numberedRecord(1));
    }

    // What can be wrong with a lab's set-up: each case says so in Russian, leaves the bank
    // closed and the handle usable, and does so quickly.
    void setUpFaultsAreToldClearly_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("forWriting");
        QTest::addColumn<QString>("words");

        const QByteArray port = QByteArray::number(LabServer::port());
        const QByteArray reader = "postgresql://course_reader@127.0.0.1:" + port + "/";
        const QByteArray writer = "postgresql://course_writer@127.0.0.1:" + port + "/";
        QTest::newRow("server down") << QByteArray("Bank=postgresql://course_reader@127.0.0.1:"
                                                   "@PORT@/tst_bankserver\n")
                                     << false << "не отвечает";
        QTest::newRow("protected connection required, none offered")
            << "Bank=" + reader + "tst_bankserver?sslmode=require\n"
            << false << "не поддерживает защищённое соединение (SSL)";
        QTest::newRow("no such database") << "Bank=" + reader + "nosuchbank\n"
                                          << false << "нет базы данных nosuchbank";
        QTest::newRow("no such role")
            << "Bank=postgresql://stranger@127.0.0.1:" + port + "/tst_bankserver\n"
            << false << "не принял пользователя stranger";
        QTest::newRow("no table") << "Bank=" + reader + "postgres\n" << false << "нет таблицы Test";
        QTest::newRow("no right to read") << "Bank=" + reader + "tst_bankserver_closed\n"
                                          << false << "не дано право читать";
        QTest::newRow("the reader's keys") << "Bank=" + reader + "tst_bankserver\n"
                                           << false << "может лишь пользователь учителя";
        QTest::newRow("student's computer") << "Bank=" + reader + "tst_bankserver\n"
                                            << true << "нет строки BankWriter=";
        QTest::newRow("writer is the reader")
            << "Bank=" + reader + "tst_bankserver\nBankWriter=" + reader + "tst_bankserver\n"
            << true << "может лишь пользователь учителя";
        QTest::newRow("password in the address")
            << "Bank=postgresql://course_reader:sekret-Пароль@127.0.0.1:" + port +
                   "/tst_bankserver\n"
            << false << "записан пароль";
        QTest::newRow("password as an option")
            << "Bank=" + reader + "tst_bankserver?password=sekret-Пароль\n"
            << false << "записан пароль";
        QTest::newRow("smuggled option")
            << "Bank=" + reader + "tst_bankserver?sslmode=disable%20host%3Devil\n"
            << false << "недопустимое значение";
        QTest::newRow("unknown option") << "Bank=" + reader + "tst_bankserver?service=x\n"
                                        << false << "не поддерживается";
        QTest::newRow("option with a NUL")
            << "Bank=" + reader + "tst_bankserver?ser%00vice%0a=x\n"
            << false << "настройка ser%00vice%0A не поддерживается; можно sslmode";
        QTest::newRow("not an address")
            << QByteArray("Bank=//lab/course\n") << false << "нужен адрес вида";
        QTest::newRow("writer without reader") << "BankWriter=" + writer + "tst_bankserver\n"
                                               << true << "нет строки Bank=";
    }
    void setUpFaultsAreToldClearly()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, forWriting);
        QFETCH(QString, words);
        QString error;
        QVERIFY2(LabServer::admin(QStringLiteral("postgres"),
                                  {"DROP DATABASE IF EXISTS tst_bankserver_closed WITH (FORCE)",
                                   "CREATE DATABASE tst_bankserver_closed"},
                                  &error),
                 qPrintable(error));
        QVERIFY2(LabServer::runScript(QStringLiteral("tst_bankserver_closed"),
                                      LabServer::labScript("labbank.sql"), &error),
                 qPrintable(error));
        QVERIFY2(LabServer::admin(QStringLiteral("tst_bankserver_closed"),
                                  {"REVOKE ALL ON FUNCTION course_draw() FROM course_reader"},
                                  &error),
                 qPrintable(error));
        // A port on which nothing listens: below 1024, where no test server goes.
        settings.replace("@PORT@", "1");

        QTemporaryDir dir;
        writeFile(QDir(dir.path()).filePath("test.ini"), "[General]\n" + settings);
        QuestionBank bank;
        bank.setLocation(dir.path());
        bank.setReadOnly(!forWriting);
        QElapsedTimer timer;
        timer.start();
        const QString message = errorOf([&] { bank.open(); });
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(message.contains(words), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("sekret")), qPrintable(message));
        QVERIFY(!bank.isOpen());
        QVERIFY(!errorOf([&] { bank.first(); }).isEmpty());

        // Mended, the same handle opens.
        LabServer::BankPlace place(true, kDatabase, {1, 2});
        QVERIFY2(place.ready, qPrintable(place.error));
        QVERIFY(QFile::copy(QDir(place.folder()).filePath("test.ini"),
                            QDir(dir.path()).filePath("test.ini.good")));
        QFile::remove(QDir(dir.path()).filePath("test.ini"));
        QVERIFY(QFile::rename(QDir(dir.path()).filePath("test.ini.good"),
                              QDir(dir.path()).filePath("test.ini")));
        // The teacher's connection: a student's reads no question outside the test.
        bank.setReadOnly(false);
        bank.open();
        QCOMPARE(bank.recordCount(), 2);
    }

    // A password file with other passwords: refused as such, and the password never shown.
    void wrongPasswordIsTold()
    {
        LabServer::BankPlace place(true, kDatabase, {1});
        QVERIFY2(place.ready, qPrintable(place.error));
        QTemporaryDir dir;
        const QString wrong = QDir(dir.path()).filePath("pgpass");
        writeFile(wrong, QStringLiteral("127.0.0.1:%1:*:course_writer:Неверный-пароль\n")
                             .arg(LabServer::port())
                             .toUtf8());
        QFile::setPermissions(wrong, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray right = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", wrong.toLocal8Bit());
        QuestionBank bank;
        bank.setLocation(place.folder());
        bank.setReadOnly(true);
        const QString message = errorOf([&] { bank.open(); });
        qputenv("PGPASSFILE", right);
        QVERIFY2(message.contains(QStringLiteral("не принял пользователя course_writer")),
                 qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("Неверный")));
        bank.open();
        QCOMPARE(bank.recordCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBankServer)
#include "tst_bankserver.moc"
