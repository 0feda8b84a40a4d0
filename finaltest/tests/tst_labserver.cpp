// The lab's bank on a server under real use: thirty students and two teachers at once, the
// server killed while a teacher writes, checks made while the server was away or frozen, and a
// student's computer that may not edit.
#include "activationspy.h"
#include "attempt.h"
#include "exam.h"
#include "examtexts.h"
#include "journal.h"
#include "keptchecks.h"
#include "labserver.h"
#include "programwindows.h"
#include "testingwindow.h"
#include "windowtest.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <set>

using namespace ExamTexts;
using namespace WindowTest;

namespace {

const QString kDatabase = QStringLiteral("tst_labserver");
constexpr int kQuestions = 60;
constexpr int kEdited = 20; // the teachers change records 1 to kEdited
constexpr int kRounds = 15;

QString editorText(const QString &tag, int round, qint64 nomer)
{
    return QStringLiteral("%1 %2 правит № %3").arg(tag).arg(round).arg(nomer);
}

// A student's computer: sits the test several times, as the testing window does, and checks
// each question drawn against what it may be while the teachers edit: every field as written, or
// as a teacher rewrote it, and never its key. Each attempt is checked, and graded by the server.
int drawChild(const QString &folder)
{
    try {
        Exam exam(folder);
        exam.setStudent(QStringLiteral("Ученик"), QStringLiteral("9А"));
        for (int i = 0; i < 5; ++i) {
            if (!exam.start())
                return std::puts("nothing drawn"), 1;
            std::set<qint64> numbers;
            for (int position = 1; position <= Attempt::kSize; ++position) {
                const QuestionRecord &drawn = exam.attempt().question(position);
                QuestionRecord expected = LabServer::numberedRecord(drawn.nomer);
                if (drawn.value(Field::Vopros).startsWith(QLatin1String("A ")))
                    expected.setValue(Field::Vopros, drawn.value(Field::Vopros));
                if (drawn.value(Field::OtvetA).startsWith(QLatin1String("B ")))
                    expected.setValue(Field::OtvetA, drawn.value(Field::OtvetA));
                for (int f = int(Field::Vopros); f <= int(Field::OtvetE); ++f) {
                    if (drawn.value(Field(f)) != expected.value(Field(f)))
                        return std::printf("wrong question %lld\n", drawn.nomer), 1;
                }
                if (!exam.attempt().key(position).isEmpty())
                    return std::printf("the key of %lld came along\n", drawn.nomer), 1;
                if (drawn.nomer < 1 || drawn.nomer > kQuestions)
                    return std::printf("wrong number %lld\n", drawn.nomer), 1;
                numbers.insert(drawn.nomer);
                exam.attempt().setMark(position, QStringLiteral("A"));
            }
            if (numbers.size() != size_t(Attempt::kSize))
                return std::puts("a question drawn twice"), 1;
            const Exam::Checked checked = exam.check();
            if (!checked.graded)
                return std::puts("not graded"), 1;
        }
    } catch (const BankError &e) {
        std::puts(qPrintable(e.text()));
        return 1;
    }
    std::puts("ok");
    return 0;
}

// A teacher's computer: rewrites one field of records 1 to kEdited, round after round.
int editChild(const QString &folder, Field field, const QString &tag)
{
    try {
        QuestionBank bank;
        bank.setLocation(folder);
        bank.open();
        for (int round = 0; round < kRounds; ++round) {
            for (qint64 nomer = 1; nomer <= kEdited; ++nomer) {
                if (!bank.locate(nomer))
                    return std::printf("record %lld missing\n", nomer), 1;
                bank.setValue(field, editorText(tag, round, nomer));
                bank.post();
            }
        }
    } catch (const BankError &e) {
        std::puts(qPrintable(e.text()));
        return 1;
    }
    std::puts("ok");
    return 0;
}

// A teacher adding questions while the server goes away and comes back: each question is tried
// until it is stored, and every stored one is reported at once, with its number.
int appendChild(const QString &folder, int count)
{
    QuestionBank bank;
    bank.setLocation(folder);
    const QDeadlineTimer deadline(90000);
    int stored = 0;
    while (stored < count && !deadline.hasExpired()) {
        try {
            bank.open();
            if (!bank.isPending()) {
                bank.append();
                bank.setValue(Field::Vopros, QStringLiteral("Добавлен %1").arg(stored));
            }
            bank.post();
            std::printf("stored %lld %d\n", bank.current().nomer, stored);
            std::fflush(stdout);
            ++stored;
        } catch (const BankError &) {
            QThread::msleep(50);
        }
    }
    return stored == count ? 0 : 1;
}

std::vector<qint64> numbersUpTo(qint64 last)
{
    std::vector<qint64> numbers;
    for (qint64 n = 1; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

// Marks the right letter of every question, as the server's bank holds it, in the window.
void answerAllRight(TestingWindow &testing)
{
    const QString letters = QStringLiteral("ABCD");
    for (int k = 1; k <= Attempt::kSize; ++k) {
        control<QPushButton>(&testing, QStringLiteral("Button%1").arg(k))->click();
        const qint64 nomer = testing.attempt().number(k);
        QCOMPARE(textOf(&testing, QStringLiteral("DBEdit1")),
                 QStringLiteral("Вопрос %1").arg(nomer));
        const int option =
            int(letters.indexOf(LabServer::numberedRecord(nomer).value(Field::Otvet)));
        QTest::mouseClick(
            control<QRadioButton>(&testing, QStringLiteral("RadioButton%1").arg(option + 1)),
            Qt::LeftButton);
    }
}

// The checks kept on this computer, waiting for the server.
int keptFiles()
{
    return int(QDir(KeptChecks::folder()).entryList({"*.json"}, QDir::Files).size());
}

// The server's journal as the administrator reads it: "student group check correct mark".
QStringList journalRows()
{
    return LabServer::adminRows(kDatabase,
                                QStringLiteral("SELECT concat_ws(' ', Student, Grp, CheckNo, "
                                               "Correct, Mark) FROM Journal ORDER BY Nomer"));
}

QProcess *startChild(QObject *parent, const QStringList &arguments)
{
    auto child = new QProcess(parent);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), arguments);
    return child;
}

} // namespace

class TestLabServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LabServer::setUpTestCase(kDatabase); }

    // Thirty students draw while two teachers rewrite the same records, each a field of its
    // own: every draw is whole, and neither teacher's last change is lost.
    void thirtyStudentsAndTwoTeachers()
    {
        LabServer::BankPlace teacher(true, kDatabase, numbersUpTo(kQuestions));
        QVERIFY2(teacher.ready, qPrintable(teacher.error));
        QTemporaryDir student;
        QVERIFY(LabServer::writeSettings(student.path(), kDatabase, false));

        QList<QProcess *> children;
        children << startChild(this, {"edit", teacher.folder(), "Vopros", "A"})
                 << startChild(this, {"edit", teacher.folder(), "OtvetA", "B"});
        for (int i = 0; i < 30; ++i)
            children << startChild(this, {"draw", student.path()});
        for (QProcess *child : children) {
            QVERIFY(child->waitForFinished(180000));
            const QByteArray output = child->readAllStandardOutput();
            QVERIFY2(child->exitCode() == 0 && output.trimmed() == "ok", output.constData());
        }

        // Every check of every student is in the journal, graded by the server.
        QCOMPARE(Journal::read(teacher.folder()).size(), 30 * 5);

        QuestionBank bank;
        bank.setLocation(teacher.folder());
        bank.setReadOnly(true);
        bank.open();
        QCOMPARE(bank.recordCount(), kQuestions);
        for (qint64 nomer = 1; nomer <= kEdited; ++nomer) {
            const QuestionRecord record = *bank.reader().record(nomer);
            QCOMPARE(record.value(Field::Vopros), editorText("A", kRounds - 1, nomer));
            QCOMPARE(record.value(Field::OtvetA), editorText("B", kRounds - 1, nomer));
            QCOMPARE(record.value(Field::OtvetB),
                     LabServer::numberedRecord(nomer).value(Field::OtvetB));
        }
    }

    // The server is killed while a teacher adds questions, then started again: every question
    // the program reported stored is there with its text, and the program goes on storing.
    void serverKilledMidWriteLosesNothingAcknowledged()
    {
        LabServer::BankPlace teacher(true, kDatabase);
        QVERIFY2(teacher.ready, qPrintable(teacher.error));
        const int count = 400;
        QProcess *child = startChild(this, {"append", teacher.folder(), QString::number(count)});
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += child->readAllStandardOutput()).count('\n') >= 50,
                                 30000);
        QVERIFY(LabServer::control(QStringLiteral("kill")));
        output += child->readAllStandardOutput();
        const int acknowledgedBeforeRestart = int(output.count('\n'));
        QThread::msleep(500);
        QVERIFY(LabServer::control(QStringLiteral("restart")));
        QVERIFY(child->waitForFinished(120000));
        output += child->readAllStandardOutput();
        QCOMPARE(child->exitCode(), 0);
        QVERIFY(acknowledgedBeforeRestart < count); // the kill came mid-write

        QuestionBank bank;
        bank.setLocation(teacher.folder());
        bank.setReadOnly(true);
        bank.open();
        std::set<qint64> numbers;
        for (const QByteArray &line : output.trimmed().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            QCOMPARE(parts.size(), 3);
            const qint64 nomer = parts[1].toLongLong();
            const std::optional<QuestionRecord> record = bank.reader().record(nomer);
            QVERIFY2(record, line.constData());
            QCOMPARE(record->value(Field::Vopros),
                     QStringLiteral("Добавлен %1").arg(QString::fromLatin1(parts[2])));
            numbers.insert(nomer);
        }
        QCOMPARE(int(numbers.size()), count);
        // A question whose answer the kill swallowed may have been stored as well; none more.
        QVERIFY(bank.recordCount() >= count && bank.recordCount() <= count + 1);
    }

    // The server killed while a student answers: the attempt goes on with its twenty questions,
    // and at «Проверить» the window says the answers are kept. The server back, the window sends
    // them by itself and shows the mark; the journal holds that check once. A server that lost
    // the attempt meanwhile (its database made anew) refuses them, and the window says so.
    void checkWhileTheServerIsAwayIsGradedOnce_data()
    {
        QTest::addColumn<bool>("attemptLost");
        QTest::newRow("graded") << false;
        QTest::newRow("the attempt lost on the server") << true;
    }
    void checkWhileTheServerIsAwayIsGradedOnce()
    {
        QFETCH(bool, attemptLost);
        LabServer::BankPlace place(true, kDatabase, numbersUpTo(25), /*teacher=*/false);
        QVERIFY2(place.ready, qPrintable(place.error));
        ProgramWindows windows(place.folder());
        TestingWindow &testing = windows.testingWindow();
        testing.setStudent(QStringLiteral("Петров"), QStringLiteral("9Б"));
        showWindow(&windows.accessWindow());
        control<QPushButton>(&windows.accessWindow(), QStringLiteral("Button2"))->click();
        QTRY_VERIFY(testing.attempt().isDrawn());

        QVERIFY(LabServer::control(QStringLiteral("kill")));
        const MessageBoxes during = answerMessageBoxes([&] {
            answerAllRight(testing);
            control<QPushButton>(&testing, QStringLiteral("Button21"))->click();
        });
        QCOMPARE(during.count(), 1);
        QCOMPARE(during.first().text, kAnswersKept);
        QCOMPARE(keptFiles(), 1);

        QVERIFY(LabServer::control(QStringLiteral("restart")));
        if (attemptLost)
            QVERIFY(LabServer::admin(kDatabase, {"DELETE FROM ExamAttempt"}));
        // The window's own sending, every ten seconds, ends in a box.
        MessageBoxes after;
        const QDeadlineTimer deadline(40000);
        while (after.count() == 0 && !deadline.hasExpired())
            after = answerMessageBoxes([] { QTest::qWait(100); });
        QCOMPARE(after.count(), 1);
        QCOMPARE(keptFiles(), 0);
        if (attemptLost) {
            QCOMPARE(after.first().icon, QMessageBox::Critical);
            QVERIFY2(after.first().text.startsWith(kAnswersRefused),
                     qPrintable(after.first().text));
            QCOMPARE(journalRows(), QStringList());
        } else {
            QCOMPARE(after.first().text,
                     kKeptAnswersChecked + QStringLiteral("20") + Attempt::markText(20));
            QCOMPARE(textOf(&testing, "Edit1"), QStringLiteral("20"));
            QCOMPARE(journalRows(), QStringList{QStringLiteral("Петров 9Б 1 20 5")});
        }
    }

    // A check kept while the server was away, the program then ended: the next start of the
    // test sends it before it draws, and it is graded once.
    void keptCheckIsSentAtTheNextStart()
    {
        LabServer::BankPlace place(true, kDatabase, numbersUpTo(25), /*teacher=*/false);
        QVERIFY2(place.ready, qPrintable(place.error));
        {
            Exam exam(place.folder());
            exam.setStudent(QStringLiteral("Сидоров"), QStringLiteral("9В"));
            QVERIFY(exam.start());
            for (int position = 1; position <= Attempt::kSize; ++position)
                exam.attempt().setMark(position, QStringLiteral("B"));
            QVERIFY(LabServer::control(QStringLiteral("kill")));
            QVERIFY(!exam.check().graded);
        }
        QCOMPARE(keptFiles(), 1);
        QVERIFY(LabServer::control(QStringLiteral("restart")));
        Exam next(place.folder());
        QVERIFY(next.start());
        QCOMPARE(keptFiles(), 0);
        const QStringList rows = journalRows();
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows.first().startsWith(QStringLiteral("Сидоров 9В 1 ")),
                 qPrintable(rows.first()));
    }

    // A server that stops answering without closing the connection: the window waits for it no
    // longer than the limit, keeps the answers, and the server thawed grades them once.
    void frozenServerHoldsTheWindowNoLongerThanTheLimit()
    {
        LabServer::BankPlace place(true, kDatabase, numbersUpTo(25), /*teacher=*/false);
        QVERIFY2(place.ready, qPrintable(place.error));
        ProgramWindows windows(place.folder());
        TestingWindow &testing = windows.testingWindow();
        testing.setStudent(QStringLiteral("Козлов"), QStringLiteral("9Г"));
        showWindow(&windows.accessWindow());
        control<QPushButton>(&windows.accessWindow(), QStringLiteral("Button2"))->click();
        QTRY_VERIFY(testing.attempt().isDrawn());

        QVERIFY(LabServer::control(QStringLiteral("freeze")));
        QElapsedTimer waited;
        const MessageBoxes during = answerMessageBoxes([&] {
            answerAllRight(testing);
            waited.start();
            control<QPushButton>(&testing, QStringLiteral("Button21"))->click();
        });
        const qint64 held = waited.elapsed();
        QVERIFY(LabServer::control(QStringLiteral("thaw")));
        QCOMPARE(during.count(), 1);
        QCOMPARE(during.first().text, kAnswersKept);
        // The limit, and the time to show and answer the box.
        QVERIFY2(held < (BankServer::kExamTimeoutSeconds + 5) * 1000,
                 qPrintable(QString::number(held)));

        const MessageBoxes after = answerMessageBoxes([&] {
            QTRY_VERIFY_WITH_TIMEOUT(keptFiles() == 0 && textOf(&testing, "Edit1") == "20", 40000);
        });
        QCOMPARE(after.count(), 1);
        QCOMPARE(journalRows(), QStringList{QStringLiteral("Козлов 9Г 1 20 5")});
    }

    // A server that does not answer when the student starts: the testing window says so in an
    // error box, starts no attempt, and stays usable.
    void serverDownIsToldInTheWindow()
    {
        QTemporaryDir dir;
        QFile settings(QDir(dir.path()).filePath("test.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("Bank=postgresql://course_reader@127.0.0.1:1/course\n");
        settings.close();
        ProgramWindows windows(dir.path());
        showWindow(&windows.accessWindow());
        ActivationSpy started(&windows.testingWindow());
        const MessageBoxes boxes = answerMessageBoxes([&windows, &started] {
            control<QPushButton>(&windows.accessWindow(), QStringLiteral("Button2"))->click();
            QVERIFY(started.ran(30000));
        });
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        QVERIFY2(boxes.first().text.contains(QStringLiteral("не отвечает")),
                 qPrintable(boxes.first().text));
        TestingWindow &testing = windows.testingWindow();
        QVERIFY(testing.isVisible());
        QVERIFY(!testing.attempt().isDrawn());
        QVERIFY(!control<QPushButton>(&testing, QStringLiteral("Button21"))->isEnabled());
    }

    // On a student's computer the editor says the bank may only be read there, and writes
    // nothing; on the teacher's it opens.
    void editorNeedsTheWritersConnection()
    {
        LabServer::BankPlace teacher(true, kDatabase, {1, 2, 3});
        QVERIFY2(teacher.ready, qPrintable(teacher.error));
        QTemporaryDir student;
        QVERIFY(LabServer::writeSettings(student.path(), kDatabase, false));
        {
            ProgramWindows windows(student.path());
            ActivationSpy opened(&windows.questionEditor());
            const MessageBoxes boxes = answerMessageBoxes([&windows, &opened] {
                windows.showQuestionEditor();
                QVERIFY(opened.ran());
            });
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.first().icon, QMessageBox::Critical);
            QVERIFY2(boxes.first().text.contains(QStringLiteral("можно только читать")),
                     qPrintable(boxes.first().text));
            QVERIFY(!windows.questionEditor().bank().isOpen());
        }
        {
            ProgramWindows windows(teacher.folder());
            ActivationSpy opened(&windows.questionEditor());
            const MessageBoxes boxes = answerMessageBoxes([&windows, &opened] {
                windows.showQuestionEditor();
                QVERIFY(opened.ran());
            });
            QCOMPARE(boxes.count(), 0);
            QVERIFY(windows.questionEditor().bank().isOpen());
            QCOMPARE(windows.questionEditor().bank().recordCount(), 3);
        }
    }
};

int main(int argc, char *argv[])
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.value(1) == QLatin1String("draw")) {
        QCoreApplication app(argc, argv);
        return drawChild(args.value(2));
    }
    if (args.value(1) == QLatin1String("edit")) {
        QCoreApplication app(argc, argv);
        return editChild(args.value(2),
                         args.value(3) == QLatin1String("Vopros") ? Field::Vopros : Field::OtvetA,
                         args.value(4));
    }
    if (args.value(1) == QLatin1String("append")) {
        QCoreApplication app(argc, argv);
        return appendChild(args.value(2), args.value(3).toInt());
    }
    QApplication app(argc, argv);
    TestLabServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_labserver.moc"
