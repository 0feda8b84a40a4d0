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

// One run of a stand-in program as it recorded itself.
struct Run
{
    QString pid;
    QString program;
    int arguments = -1;
    QString directory;
};

// A course root whose programs are stand-ins: each appends "pid|$0|argument count|directory"
// to a record file, then, when asked to linger, stays a while and appends "pid|done".
class StandInCourse
{
public:
    StandInCourse()
    {
        for (const char *program : {"test/test", "zad/1/drill", "zad/2/drill", "zad/3/drill"})
            addStandIn(QString::fromLatin1(program));
        // Task 4 has its folder but no program; task 5 has neither.
        QDir(m_dir.path()).mkpath(QStringLiteral("zad/4"));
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
            if (fields.size() == 4)
                result.append({fields[0], fields[1], fields[2].toInt(), fields[3]});
        }
        return result;
    }

private:
    void addStandIn(const QString &program)
    {
        const QString fileName = m_dir.filePath(program);
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\n"
                                  "printf '%s|%s|%s|%s\\n' $$ \"$0\" $# \"$(pwd -P)\" >> '%1'\n"
                                  "if [ -e '%2' ]; then sleep 2; echo \"$$|done\" >> '%1'; fi\n")
                       .arg(record(), m_dir.filePath(QStringLiteral("linger")))
                       .toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
};

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private:
    QString m_previousDirectory;

private slots:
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

    // Each choice starts one more instance, by its relative path, with no arguments, in the
    // shell's current directory.
    void launchItem()
    {
        QFETCH(QString, item);
        QFETCH(QString, program);
        StandInCourse course;
        QVERIFY(course.isValid());
        QVERIFY(QDir::setCurrent(course.path()));
        CourseWindow courseWindow;
        QVERIFY(WindowTest::showWindow(&courseWindow));
        auto *action = WindowTest::control<QAction>(&courseWindow, item);
        QVERIFY(action);

        const auto boxes = WindowTest::answerMessageBoxes([&] {
            action->trigger();
            QTRY_COMPARE(course.runs().size(), 1);
            action->trigger();
            QTRY_COMPARE(course.runs().size(), 2);
        });
        QCOMPARE(boxes.count(), 0);
        const QList<Run> runs = course.runs();
        QVERIFY(runs[0].pid != runs[1].pid);
        for (const Run &run : runs) {
            QCOMPARE(run.program, program);
            QCOMPARE(run.arguments, 0);
            QCOMPARE(run.directory, course.path());
        }
        QVERIFY(courseWindow.isVisible());
    }

    void missingProgram_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("empty zad/4") << "N410";
        QTest::newRow("no zad/5") << "N510";
    }

    void missingProgram()
    {
        QFETCH(QString, item);
        StandInCourse course;
        QVERIFY(QDir::setCurrent(course.path()));
        CourseWindow courseWindow;
        QVERIFY(WindowTest::showWindow(&courseWindow));
        const QWidgetList windowsBefore = QApplication::topLevelWidgets();
        const auto boxes = WindowTest::answerMessageBoxes([&] {
            WindowTest::control<QAction>(&courseWindow, item)->trigger();
            QTest::qWait(300);
        });
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(QApplication::topLevelWidgets(), windowsBefore);
        QVERIFY(courseWindow.isVisible());
        QVERIFY(course.lines().isEmpty());

        // The item stays usable, and so do the others.
        WindowTest::control<QAction>(&courseWindow, "N147")->trigger();
        QTRY_COMPARE(course.runs().size(), 1);
    }

    // "ВЫХОД" while a started program runs: the shell's event loop ends, the program goes on.
    void exitLeavesStartedProgramsRunning()
    {
        StandInCourse course;
        course.setLinger(true);
        QVERIFY(QDir::setCurrent(course.path()));
        ShellWindows windows;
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
