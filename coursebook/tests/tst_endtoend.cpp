#include "coursewindow.h"
#include "windowtest.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <csignal>

namespace {

const QString kCourseRoot = QStringLiteral(COURSE_ROOT);

// The processes running the given program file, by pid.
QSet<int> processesOf(const QString &program)
{
    QSet<int> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
            pids.insert(pid);
    }
    return pids;
}

int startedIn(const QSet<int> &pids, const QString &directory)
{
    for (const int pid : pids) {
        if (QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget() == directory)
            return pid;
    }
    return 0;
}

} // namespace

// The shell in the assembled course root starts the real test program, whose access window
// comes up on the display.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void startsTheTestProgram()
    {
        const QString program = QFileInfo(kCourseRoot + "/test/test").canonicalFilePath();
        QVERIFY2(!program.isEmpty(), "the test program is not in the course root");
        const QSet<int> before = processesOf(program);

        CourseWindow courseWindow(kCourseRoot);
        QVERIFY(WindowTest::showWindow(&courseWindow));
        WindowTest::control<QAction>(&courseWindow, "N5")->trigger();

        // The new test program running in the course root; another run of the same file
        // elsewhere would not count.
        const QString root = QFileInfo(kCourseRoot).canonicalFilePath();
        int pid = 0;
        QTRY_VERIFY_WITH_TIMEOUT((pid = startedIn(processesOf(program) - before, root)) != 0,
                                 10000);
        auto stop = qScopeGuard([pid] { ::kill(pid, SIGTERM); });

        // Its access window, mapped on the display.
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {"search", "--sync", "--all", "--onlyvisible", "--pid", QString::number(pid),
                      "--name", QStringLiteral("Установка прав доступа")});
        QVERIFY2(search.waitForFinished(20000), "no access window within 20 s");
        QCOMPARE(search.exitCode(), 0);
        QVERIFY(!search.readAllStandardOutput().trimmed().isEmpty());
        QCOMPARE(::kill(pid, 0), 0);
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
