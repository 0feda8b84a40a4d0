// The lab's bank on a server under real use: thirty students and two teachers at once, the
// server killed while a teacher writes, an attempt that outlives the server, and a student's
// computer that may not edit.
#include "activationspy.h"
#include "attempt.h"
#include "labserver.h"
#include "programwindows.h"
#include "windowtest.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <set>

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

// A student's computer: draws an attempt several times and checks each question against what
// it may be while the teachers edit: every field as written, or as a teacher rewrote it.
int drawChild(const QString &folder)
{
    try {
        QuestionBank bank;
        bank.setLocation(folder);
        bank.setReadOnly(true);
        bank.open();
        for (int i = 0; i < 5; ++i) {
            Attempt attempt;
            if (!attempt.draw(bank))
                return std::puts("nothing drawn"), 1;
            std::set<qint64> numbers;
            for (int position = 1; position <= Attempt::kSize; ++position) {
                const QuestionRecord &drawn = attempt.question(position);
                QuestionRecord expected = LabServer::numberedRecord(drawn.nomer);
                if (drawn.value(Field::Vopros).startsWith(QLatin1String("A ")))
                    expected.setValue(Field::Vopros, drawn.value(Field::Vopros));
                if (drawn.value(Field::OtvetA).startsWith(QLatin1String("B ")))
                    expected.setValue(Field::OtvetA, drawn.value(Field::OtvetA));
                if (drawn != expected || drawn.nomer < 1 || drawn.nomer > kQuestions)
                    return std::printf("wrong question %lld\n", drawn.nomer), 1;
                numbers.insert(drawn.nomer);
            }
            if (numbers.size() != size_t(Attempt::kSize))
                return std::puts("a question drawn twice"), 1;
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
        LabServer::BankPlace teacher(true, kDatabase, [] {
            std::vector<qint64> numbers;
            for (qint64 n = 1; n <= kQuestions; ++n)
                numbers.push_back(n);
            return numbers;
        }());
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

        QuestionBank bank;
        bank.setLocation(student.path());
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

    // A student's attempt outlives the server: all twenty questions still show and the check
    // gives the mark; the server back, the next attempt draws again.
    void attemptOutlivesTheServer()
    {
        LabServer::BankPlace place(
            true, kDatabase,
            [] {
                std::vector<qint64> numbers;
                for (qint64 n = 1; n <= 25; ++n)
                    numbers.push_back(n);
                return numbers;
            }(),
            /*teacher=*/false);
        QVERIFY2(place.ready, qPrintable(place.error));
        ProgramWindows windows(place.folder());
        showWindow(&windows.accessWindow());
        control<QPushButton>(&windows.accessWindow(), QStringLiteral("Button2"))->click();
        TestingWindow &testing = windows.testingWindow();
        QTRY_VERIFY(testing.attempt().isDrawn());

        QVERIFY(LabServer::control(QStringLiteral("kill")));
        const QString letters = QStringLiteral("ABCD");
        const MessageBoxes during = answerMessageBoxes([&] {
            for (int k = 1; k <= Attempt::kSize; ++k) {
                control<QPushButton>(&testing, QStringLiteral("Button%1").arg(k))->click();
                const qint64 nomer = testing.attempt().number(k);
                QCOMPARE(textOf(&testing, QStringLiteral("DBEdit1")),
                         QStringLiteral("Вопрос %1").arg(nomer));
                const int option =
                    int(letters.indexOf(LabServer::numberedRecord(nomer).value(Field::Otvet)));
                QTest::mouseClick(control<QRadioButton>(
                                      &testing, QStringLiteral("RadioButton%1").arg(option + 1)),
                                  Qt::LeftButton);
            }
            control<QPushButton>(&testing, QStringLiteral("Button21"))->click();
        });
        QVERIFY(LabServer::control(QStringLiteral("restart")));
        QCOMPARE(during.count(), 1);
        QVERIFY2(during.first().text.startsWith(QStringLiteral("20 ")),
                 qPrintable(during.first().text));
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
