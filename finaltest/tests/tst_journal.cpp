// The results journal through the real windows: off, it changes nothing; on, the student names
// themself before the attempt and every check that gives a mark leaves a row, kept even when
// the program is killed the moment the mark shows.
#include "bankfixture.h"
#include "journal.h"
#include "labserver.h"
#include "programwindows.h"
#include "windowtest.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace WindowTest;

namespace {

const QString kDatabase = QStringLiteral("tst_journal");
const QString kLetters = QStringLiteral("ABCD");

void writeSettings(const QString &folder, const QByteArray &lines)
{
    QFile file(QDir(folder).filePath("test.ini"));
    QVERIFY(file.open(QIODevice::Append));
    file.write(lines);
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// Presses "ОK" as the student; with the journal on, the name window is then open.
void enter(ProgramWindows &windows)
{
    showWindow(&windows.accessWindow());
    control<QPushButton>(&windows.accessWindow(), QStringLiteral("Button2"))->click();
}

// Fills in the name window and presses its "ОK"; the boxes it answered with.
MessageBoxes name(ProgramWindows &windows, const QString &student, const QString &group)
{
    StudentWindow *window = windows.studentWindow();
    if (!window)
        return {};
    control<QLineEdit>(window, "NameEdit")->setText(student);
    control<QLineEdit>(window, "GroupEdit")->setText(group);
    return answerMessageBoxes([window] { control<QPushButton>(window, "OkButton")->click(); });
}

// The right letter of a position: as the attempt holds it from a file; a server's draw brings
// none, and the test server's banks hold numberedRecord()'s.
QString keyOf(const TestingWindow &testing, int position)
{
    const QString key = testing.attempt().key(position);
    return key.isEmpty()
               ? LabServer::numberedRecord(testing.attempt().number(position)).value(Field::Otvet)
               : key;
}

// Marks every position: the right letter on the first `right` positions, a wrong one after.
void answer(TestingWindow &testing, int right)
{
    for (int k = 1; k <= Attempt::kSize; ++k) {
        control<QPushButton>(&testing, QStringLiteral("Button%1").arg(k))->click();
        const int key = int(kLetters.indexOf(keyOf(testing, k)));
        const int option = k <= right ? key : (key + 1) % 4;
        QTest::mouseClick(
            control<QRadioButton>(&testing, QStringLiteral("RadioButton%1").arg(option + 1)),
            Qt::LeftButton);
    }
}

MessageBoxes check(TestingWindow &testing)
{
    return answerMessageBoxes(
        [&testing] { control<QPushButton>(&testing, QStringLiteral("Button21"))->click(); });
}

// Sits a test with the journal on in the folder, checks, and is killed the moment the mark
// shows, as a pulled plug would end it.
int killedChild(const QString &folder)
{
    ProgramWindows windows(folder);
    enter(windows);
    name(windows, QStringLiteral("Убитый Процесс"), QStringLiteral("9В"));
    TestingWindow &testing = windows.testingWindow();
    if (!QTest::qWaitFor([&] { return testing.attempt().isDrawn(); }))
        return 1;
    answer(testing, 12);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::puts("shown");
            std::fflush(stdout);
            std::raise(SIGKILL);
        }
    });
    poll.start(5);
    control<QPushButton>(&testing, QStringLiteral("Button21"))->click();
    return 2; // the box was never shown
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LabServer::setUpTestCase(kDatabase); }

    // With no Journal= line the student goes straight to the attempt and the file is not
    // touched by a check.
    void offChangesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), BankFixture::range(1, 25)));
        writeSettings(dir.path(), "[General]\nJournal=off\n");
        const QString bank = QDir(dir.path()).filePath("Test.db");
        const QByteArray before = fileHash(bank);
        ProgramWindows windows(dir.path());
        enter(windows);
        QVERIFY(!windows.studentWindow());
        TestingWindow &testing = windows.testingWindow();
        QTRY_VERIFY(testing.attempt().isDrawn());
        answer(testing, 20);
        QCOMPARE(check(testing).count(), 1);
        QCOMPARE(fileHash(bank), before);
        QCOMPARE(Journal::read(dir.path()).size(), 0);
    }

    // The name window takes nothing but a name and a group, trimmed and at most 100 characters;
    // "Отмена" goes back to the access window.
    void nameWindowRefuses_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "Введите фамилию и имя.";
        QTest::newRow("spaces for a name") << "   \t "
                                           << "9А"
                                           << "Введите фамилию и имя.";
        QTest::newRow("no group") << "Петров Пётр"
                                  << "  "
                                  << "Введите группу.";
        QTest::newRow("both") << "Петров Пётр"
                              << "9А"
                              << "";
    }
    void nameWindowRefuses()
    {
        QFETCH(QString, student);
        QFETCH(QString, group);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), BankFixture::range(1, 25)));
        writeSettings(dir.path(), "Journal=on\n");
        ProgramWindows windows(dir.path());
        enter(windows);
        QVERIFY(windows.studentWindow());
        QCOMPARE(windows.studentWindow()->windowTitle(), QStringLiteral("Кто проходит тест"));
        const MessageBoxes boxes = name(windows, student, group);
        if (message.isEmpty()) {
            QCOMPARE(boxes.count(), 0);
            QTRY_VERIFY(windows.testingWindow().isVisible());
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.first().text, message);
            QVERIFY(windows.studentWindow()->isVisible());
            QVERIFY(!windows.testingWindow().isVisible());
        }
    }

    void nameWindowCutsAndCancels()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), BankFixture::range(1, 25)));
        writeSettings(dir.path(), "Journal=on\n");
        ProgramWindows windows(dir.path());
        enter(windows);
        QLineEdit *nameEdit = control<QLineEdit>(windows.studentWindow(), "NameEdit");
        typeText(nameEdit, QStringLiteral("Щ").repeated(150));
        QCOMPARE(nameEdit->text(), QStringLiteral("Щ").repeated(100));
        control<QPushButton>(windows.studentWindow(), "CancelButton")->click();
        QTRY_VERIFY(!windows.studentWindow());
        QVERIFY(windows.accessWindow().isVisible());
        QVERIFY(!windows.testingWindow().isVisible());
        // And "ОK" asks again.
        control<QPushButton>(&windows.accessWindow(), QStringLiteral("Button2"))->click();
        QVERIFY(windows.studentWindow());
    }

    // Each check that gives a mark is a row, numbered within its attempt: the teacher sees the
    // trial and error. On the file and on the server alike.
    void everyCheckIsKept_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    void everyCheckIsKept()
    {
        QFETCH(bool, server);
        LabServer::BankPlace teacher(server, kDatabase, [] {
            std::vector<qint64> numbers;
            for (qint64 n = 1; n <= 30; ++n)
                numbers.push_back(n);
            return numbers;
        }());
        QVERIFY2(teacher.ready, qPrintable(teacher.error));
        QTemporaryDir studentsComputer;
        const QString student = server ? studentsComputer.path() : teacher.folder();
        if (server)
            QVERIFY(LabServer::writeSettings(student, kDatabase, false));
        writeSettings(student, "Journal=on\n");

        ProgramWindows windows(student);
        enter(windows);
        QCOMPARE(
            name(windows, QStringLiteral("  Иванова   Анна "), QStringLiteral(" 11Б ")).count(), 0);
        TestingWindow &testing = windows.testingWindow();
        QTRY_VERIFY(testing.attempt().isDrawn());
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        answer(testing, 9);
        QCOMPARE(check(testing).first().text.left(2), QStringLiteral("9 "));
        answer(testing, 19);
        QCOMPARE(check(testing).first().text.left(3), QStringLiteral("19 "));

        const QList<JournalEntry> entries = Journal::read(teacher.folder());
        QCOMPARE(entries.size(), 2);
        const JournalEntry &second = entries[0]; // newest first
        const JournalEntry &first = entries[1];
        QCOMPARE(first.check, 1);
        QCOMPARE(second.check, 2);
        QCOMPARE(first.attempt, second.attempt);
        QVERIFY(!first.attempt.isEmpty());
        QCOMPARE(first.correct, 9);
        QCOMPARE(first.mark, 2);
        QCOMPARE(second.correct, 19);
        QCOMPARE(second.mark, 5);
        for (const JournalEntry &entry : entries) {
            QCOMPARE(entry.student, QStringLiteral("Иванова Анна"));
            QCOMPARE(entry.group, QStringLiteral("11Б"));
            QCOMPARE(entry.computer, QSysInfo::machineHostName());
            QVERIFY(entry.began >= before && entry.began <= entry.checked);
            QCOMPARE(entry.questions.size(), Attempt::kSize);
            for (int k = 1; k <= Attempt::kSize; ++k) {
                QCOMPARE(entry.questions[k - 1], testing.attempt().number(k));
                QCOMPARE(entry.keys[k - 1], keyOf(testing, k));
            }
        }
        QCOMPARE(second.answers, QStringList([&] {
                     QStringList marks;
                     for (int k = 1; k <= Attempt::kSize; ++k)
                         marks << testing.attempt().mark(k);
                     return marks;
                 }()));
        QCOMPARE(first.answers[0], first.keys[0]);
        QVERIFY(first.answers[9] != first.keys[9]);
        QVERIFY(second.checked >= first.checked);
    }

    // Killed the moment the mark shows: the row was written before.
    void killedProgramKeepsTheRow()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), BankFixture::range(1, 25)));
        writeSettings(dir.path(), "Journal=on\n");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {"killed", dir.path()});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("shown"));
        const QList<JournalEntry> entries = Journal::read(dir.path());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].student, QStringLiteral("Убитый Процесс"));
        QCOMPARE(entries[0].correct, 12);
        QCOMPARE(BankFixture::integrity(QDir(dir.path()).filePath("Test.db")),
                 QStringLiteral("ok"));
    }

    // A journal that cannot be written is told as a result not recorded, with the engine's
    // reason; the mark still shows after it.
    void failedWriteStillShowsTheMark()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), BankFixture::range(1, 25)));
        writeSettings(dir.path(), "Journal=on\n");
        {
            // The journal there, and a trigger that refuses every row, as a full disk would.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "refusing");
            db.setDatabaseName(QDir(dir.path()).filePath("Test.db"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("CREATE TABLE Journal (Nomer INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "Attempt VARCHAR(40) NOT NULL, CheckNo INTEGER NOT NULL, "
                               "Student VARCHAR(100) NOT NULL, Grp VARCHAR(100) NOT NULL, "
                               "Computer VARCHAR(255) NOT NULL, Began VARCHAR(30) NOT NULL, "
                               "Checked VARCHAR(30) NOT NULL, Correct INTEGER NOT NULL, "
                               "Mark INTEGER NOT NULL, Questions VARCHAR(500) NOT NULL, "
                               "Answers VARCHAR(100) NOT NULL, Keys VARCHAR(100) NOT NULL)"));
            QVERIFY(query.exec("CREATE TRIGGER refuse BEFORE INSERT ON Journal "
                               "BEGIN SELECT RAISE(ABORT, 'no room for the row'); END"));
            db.close();
        }
        QSqlDatabase::removeDatabase("refusing");
        ProgramWindows windows(dir.path());
        enter(windows);
        name(windows, QStringLiteral("Сидоров Сидор"), QStringLiteral("10А"));
        TestingWindow &testing = windows.testingWindow();
        QTRY_VERIFY(testing.attempt().isDrawn());
        answer(testing, 20);
        const MessageBoxes boxes = check(testing);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
        QVERIFY2(boxes.shown[0].text.contains(QStringLiteral("не записан в журнал")) &&
                     boxes.shown[0].text.contains(QStringLiteral("no room for the row")),
                 qPrintable(boxes.shown[0].text));
        QVERIFY2(boxes.shown[1].text.startsWith(QStringLiteral("20 ")),
                 qPrintable(boxes.shown[1].text));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("killed"))
        return killedChild(app.arguments().value(2));
    TestJournal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journal.moc"
