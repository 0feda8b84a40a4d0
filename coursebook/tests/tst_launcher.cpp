#include "shellwindows.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

struct Run
{
    QString pid;
    QString program;
    int arguments = 0;
    QString directory;
    QString descriptors; // held beyond standard input, output and error
};

// A course root with stand-ins for the programs of the menu: zad/1 to zad/3 and test hold a
// program that records how it was started; zad/4 is empty and zad/5 missing.
class StandInCourse
{
public:
    StandInCourse()
    {
        for (const char *program : {"zad/1/drill", "zad/2/drill", "zad/3/drill", "test/test"})
            addStandIn(QString::fromLatin1(program));
        QDir(m_dir.path()).mkpath(QStringLiteral("zad/4"));
        // Started programs tell where they record through the environment they inherit.
        qputenv("LAUNCH_RECORD", QFile::encodeName(record()));
        qputenv("LAUNCH_LINGER", QFile::encodeName(m_dir.filePath(QStringLiteral("linger"))));
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return QFileInfo(m_dir.path()).canonicalFilePath(); }
    QString record() const { return m_dir.filePath(QStringLiteral("record.txt")); }

    void setLinger(bool linger)
    {
        QFile flag(m_dir.filePath(QStringLiteral("linger")));
        if (linger)
            flag.open(QIODevice::WriteOnly);
        else
            flag.remove();
    }

    QStringList lines() const
    {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QList<Run> runs() const
    {
        QList<Run> result;
        for (const QString &line : lines()) {
            const QStringList fields = line.split(QLatin1Char('|'));
            if (fields.size() == 5)
                result.append({fields[0], fields[1], fields[2].toInt(), fields[3], fields[4]});
        }
        return result;
    }

    // A program planted in another folder under a program path of the menu.
    static void plant(const QString &folder, const QString &program)
    {
        const QString fileName = QDir(folder).filePath(program);
        QDir().mkpath(QFileInfo(fileName).path());
        QVERIFY(QFile::copy(QStringLiteral(LAUNCH_RECORDER), fileName));
    }

private:
    void addStandIn(const QString &program) { plant(m_dir.path(), program); }

    QTemporaryDir m_dir;
};

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private:
    QString m_previousDirectory;

private slots:
    void initTestCase()
    {
        // The browser pane's plugin lies beside the shell in the course root.
        QCoreApplication::addLibraryPath(QStringLiteral(COURSE_ROOT));
    }
    void init() { m_previousDirectory = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(m_previousDirectory); }

    void launchItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("program");
        QTest::newRow("Задание 1") << "N147"
                                   << "zad/1/drill";
        QTest::newRow("Задание 2") << "N210"
                                   << "zad/2/drill";
        QTest::newRow("Задание 3") << "N310"
                                   << "zad/3/drill";
        QTest::newRow("ИТОГОВОЕ ТЕСТИРОВАНИЕ") << "N5"
                                               << "test/test";
    }

    // Each choice starts one more instance of the course root's program, with no arguments,
    // in the course root, whatever the current directory holds, and hands it none of the
    // shell's open files, the web engine's included.
    void launchItem()
    {
        QFETCH(QString, item);
        QFETCH(QString, program);
        StandInCourse course;
        QVERIFY(course.isValid());
        // The current directory holds programs of the same paths, which must never start.
        QTemporaryDir elsewhere;
        StandInCourse::plant(elsewhere.path(), program);
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        CourseWindow courseWindow(course.path());
        QVERIFY(WindowTest::showWindow(&courseWindow));
        auto *action = WindowTest::control<QAction>(&courseWindow, item);
        QVERIFY(action);

        const auto boxes = WindowTest::answerMessageBoxes([&] {
            // A page first, so that the web engine holds its files when the program starts.
            WindowTest::control<QAction>(&courseWindow, "N7")->trigger();
            auto *pane = WindowTest::control<QWidget>(&courseWindow, "WebBrowser1");
            QVERIFY(pane);
            // The pane comes up over the picture once the page is loaded and drawn.
            QTRY_VERIFY_WITH_TIMEOUT(pane->isVisible(), 20000);
            action->trigger();
            QTRY_COMPARE(course.runs().size(), 1);
            action->trigger();
            QTRY_COMPARE(course.runs().size(), 2);
        });
        QCOMPARE(boxes.count(), 0);
        const QList<Run> runs = course.runs();
        QVERIFY(runs[0].pid != runs[1].pid);
        for (const Run &run : runs) {
            QCOMPARE(run.program, QDir(course.path()).filePath(program));
            QCOMPARE(run.arguments, 0);
            QCOMPARE(run.directory, course.path());
            QCOMPARE(run.descriptors, QString());
        }
        QVERIFY(courseWindow.isVisible());
    }

    void missingProgram_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("planted"); // what lies where the program should
        QTest::addColumn<QString>("words");
        QTest::newRow("empty zad/4") << "N410"
                                     << "zad/4/drill" << QString() << "не найдена.";
        QTest::newRow("no zad/5") << "N510"
                                  << "zad/5/drill" << QString() << "не найдена.";
        QTest::newRow("not executable") << "N410"
                                        << "zad/4/drill"
                                        << "file"
                                        << "нет права на выполнение";
        QTest::newRow("a folder") << "N410"
                                  << "zad/4/drill"
                                  << "folder"
                                  << "на её месте папка";
    }

    // A program that cannot be started is named in a short Russian message that says why, and
    // every item stays usable.
    void missingProgram()
    {
        QFETCH(QString, item);
        QFETCH(QString, program);
        QFETCH(QString, planted);
        QFETCH(QString, words);
        StandInCourse course;
        const QString where = QDir(course.path()).filePath(program);
        if (planted == u"file") {
            QFile file(where);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        } else if (planted == u"folder") {
            QVERIFY(QDir().mkpath(where));
        }
        CourseWindow courseWindow(course.path());
        QVERIFY(WindowTest::showWindow(&courseWindow));
        const auto boxes = WindowTest::answerMessageBoxes(
            [&] { WindowTest::control<QAction>(&courseWindow, item)->trigger(); });
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.first().text.contains(program), qPrintable(boxes.first().text));
        QVERIFY2(boxes.first().text.contains(words), qPrintable(boxes.first().text));
        QVERIFY(courseWindow.isVisible());
        QVERIFY(course.lines().isEmpty());

        WindowTest::control<QAction>(&courseWindow, "N147")->trigger();
        QTRY_COMPARE(course.runs().size(), 1);
    }

    // "ВЫХОД" while a started program runs: the shell's event loop ends, the program goes on.
    void exitLeavesStartedProgramsRunning()
    {
        StandInCourse course;
        course.setLinger(true);
        ShellWindows windows(course.path());
        QVERIFY(WindowTest::showWindow(&windows.title));
        QTest::mouseClick(WindowTest::control<QWidget>(&windows.title, "Image1"), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&windows.course));

        WindowTest::control<QAction>(&windows.course, "N5")->trigger();
        QTRY_COMPARE(course.runs().size(), 1);
        const QString pid = course.runs().first().pid;

        // As main() wires it: the title window's closing, and nothing else, quits.
        qApp->setQuitOnLastWindowClosed(false);
        connect(&windows.title, &TitleWindow::closed, qApp, &QCoreApplication::quit);
        QTimer::singleShot(0, &windows.course, [&] {
            WindowTest::control<QAction>(&windows.course, "N90")->trigger();
        });
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!windows.course.isVisible());
        QVERIFY(!windows.title.isVisible());

        QCOMPARE(::kill(pid.toInt(), 0), 0);
        QTRY_VERIFY_WITH_TIMEOUT(course.lines().contains(pid + QStringLiteral("|done")), 10000);
    }
};

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
