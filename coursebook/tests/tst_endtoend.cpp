#include "coursewindow.h"
#include "windowtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

// From sanitizeroptions.cpp, linked into this test.
extern "C" const char *__asan_default_options();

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

// The web engine's helper processes whose parent is the given process.
QSet<int> engineHelpersOf(int parent)
{
    QSet<int> pids;
    for (const int pid : processesOf(QStringLiteral("/usr/lib/qt6/libexec/QtWebEngineProcess"))) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fields = stat.readAll();
        // After "pid (name)": state, then the parent's pid.
        const QList<QByteArray> rest = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1].toInt() == parent)
            pids.insert(pid);
    }
    return pids;
}

bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(20000) && tool.exitCode() == 0;
}

// The captions a window gives the window manager, as xprop prints them.
QString captionsOf(const QString &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", window, "-notype", "WM_NAME", "_NET_WM_NAME"});
    xprop.waitForFinished(20000);
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

// The first visible window that meets xdotool's search criteria, once there is one.
QString visibleWindow(const QStringList &criteria)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 QStringList{"search", "--sync", "--onlyvisible"} + criteria);
    search.waitForFinished(20000);
    return QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
}

// A window as the X server shows it, read straight from the server: a null image while the
// window cannot be read.
QImage imageOf(const QString &window)
{
    return QGuiApplication::primaryScreen()->grabWindow(WId(window.toULongLong())).toImage();
}

// The pixels of a 16 × 16 grid over the part of an image from the given height down.
QList<QRgb> samplesOf(const QImage &image, double fromHeight = 0)
{
    QList<QRgb> samples;
    if (image.isNull())
        return samples;
    const int top = int(image.height() * fromHeight);
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 16; ++j)
            samples << image.pixel(image.width() * (2 * i + 1) / 32,
                                   top + (image.height() - top) * (2 * j + 1) / 32);
    }
    return samples;
}

// A window that has drawn its picture shows many colours, not the one of an undrawn window.
bool showsPicture(const QString &window)
{
    const QList<QRgb> samples = samplesOf(imageOf(window));
    return QSet<QRgb>(samples.cbegin(), samples.cend()).size() >= 8;
}

// How many of the samples of the window's lower half differ from those of an earlier image.
int changedSince(const QString &window, const QImage &before)
{
    const QList<QRgb> now = samplesOf(imageOf(window), 0.5);
    const QList<QRgb> then = samplesOf(before, 0.5);
    int changed = 0;
    for (qsizetype k = 0; k < std::min(now.size(), then.size()); ++k)
        changed += now.at(k) != then.at(k) ? 1 : 0;
    return changed;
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

    // Each item of "ЗАДАНИЯ" starts its own task: the program beside the task's description in
    // the course root, its window under the task's caption.
    void startsEveryTask_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1") << "N147"
                           << "zad/1" << QStringLiteral("Задание(Формат шрифта)");
        QTest::newRow("2") << "N210"
                           << "zad/2" << QStringLiteral("Задание(Формат шрифта)");
        QTest::newRow("3") << "N310"
                           << "zad/3" << QStringLiteral("Задание(Автосумма)");
        QTest::newRow("4") << "N410"
                           << "zad/4" << QStringLiteral("Задание(Процентный формат)");
        QTest::newRow("5") << "N510"
                           << "zad/5" << QStringLiteral("Задание(Бюджет)");
    }
    void startsEveryTask()
    {
        QFETCH(QString, item);
        QFETCH(QString, folder);
        QFETCH(QString, caption);
        const QString program =
            QFileInfo(kCourseRoot + "/" + folder + "/drill").canonicalFilePath();
        QVERIFY2(!program.isEmpty(), qPrintable(folder + " holds no drill"));
        const QSet<int> before = processesOf(program);

        CourseWindow courseWindow(kCourseRoot);
        QVERIFY(WindowTest::showWindow(&courseWindow));
        WindowTest::control<QAction>(&courseWindow, item)->trigger();
        int pid = 0;
        QTRY_VERIFY_WITH_TIMEOUT((pid = startedIn(processesOf(program) - before,
                                                  QFileInfo(kCourseRoot).canonicalFilePath())) != 0,
                                 10000);
        auto stop = qScopeGuard([pid] { ::kill(pid, SIGTERM); });
        // xdotool takes the name as a pattern, where brackets group.
        const QString pattern = QString(caption)
                                    .replace(QLatin1Char('('), QStringLiteral("\\("))
                                    .replace(QLatin1Char(')'), QStringLiteral("\\)"));
        QProcess search;
        search.start(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--pid",
                                                 QString::number(pid), "--name", pattern});
        QVERIFY2(search.waitForFinished(20000), "no task window within 20 s");
        QCOMPARE(search.exitCode(), 0);
    }

    // The real shell, started from another folder and driven by keys on the display: its title
    // window has an empty caption, a page brings up the web engine's helpers, the test program is
    // started, and after "ВЫХОД" no helper is left behind, while the test program goes on.
    void exitLeavesNoEngineHelpers()
    {
        const QString program = QFileInfo(kCourseRoot + "/test/test").canonicalFilePath();
        const QSet<int> before = processesOf(program);
        QTemporaryDir elsewhere;
        QProcess shell;
        shell.setWorkingDirectory(elsewhere.path());
        // Under the sanitizers: what the whole shell keeps at its end is the web engine's and the
        // graphics libraries' (some unloaded by then, so no allowance can name them); the
        // shell's own code is checked for leaks by the window tests, which run in one process.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                   QStringLiteral(":detect_leaks=0:") +
                                   QLatin1String(__asan_default_options()));
        shell.setProcessEnvironment(environment);
        shell.start(kCourseRoot + QStringLiteral("/coursebook"), {});
        QVERIFY(shell.waitForStarted());
        auto stop = qScopeGuard([&shell] {
            shell.kill();
            shell.waitForFinished();
        });
        const QString shellPid = QString::number(shell.processId());
        const QString titleWindow = visibleWindow({"--pid", shellPid});
        QVERIFY(!titleWindow.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(titleWindow), 10000);
        // The title window's caption is empty: not the program's name Qt falls back on.
        QCOMPARE(captionsOf(titleWindow), QStringLiteral("WM_NAME = \n_NET_WM_NAME ="));
        QVERIFY(xdotool({"mousemove", "640", "512", "click", "1"})); // the title picture
        const QString courseWindow =
            visibleWindow({"--name", QStringLiteral("Электронный табличный процессор MS Excel")});
        QVERIFY(!courseWindow.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(courseWindow), 10000);
        const QImage background = imageOf(courseWindow);

        // СЛОВАРЬ ТЕРМИНОВ, the sixth item of the bar.
        QVERIFY(xdotool({"key", "F10", "Right", "Right", "Right", "Right", "Right", "Return"}));
        QSet<int> helpers;
        QTRY_VERIFY_WITH_TIMEOUT(!(helpers = engineHelpersOf(int(shell.processId()))).isEmpty(),
                                 20000);
        // ИТОГОВОЕ ТЕСТИРОВАНИЕ, the fifth, once the page is up: the pane, raised over the
        // background picture, covers the lower half of the window.
        QTRY_VERIFY_WITH_TIMEOUT(changedSince(courseWindow, background) > 128, 20000);
        QVERIFY(xdotool({"key", "F10", "Right", "Right", "Right", "Right", "Return"}));
        int testPid = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (testPid = startedIn(processesOf(program) - before,
                                 QFileInfo(kCourseRoot).canonicalFilePath())) != 0,
            10000);
        auto stopTest = qScopeGuard([testPid] { ::kill(testPid, SIGTERM); });
        helpers = engineHelpersOf(int(shell.processId()));

        // ВЫХОД, the last. Without a window manager the keys go to the window under the pointer:
        // once the test program's window is up in the middle of the screen, the pointer goes to
        // the shell's menu bar, beside it.
        QVERIFY(xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(testPid)}));
        QVERIFY(xdotool({"mousemove", "200", "170"}));
        QVERIFY(xdotool({"key", "F10", "Left", "Return"}));
        QVERIFY(shell.waitForFinished(20000));
        QCOMPARE(shell.exitCode(), 0);
        QVERIFY(!helpers.isEmpty());
        for (const int helper : helpers)
            QTRY_VERIFY_WITH_TIMEOUT(::kill(helper, 0) != 0, 10000);
        QCOMPARE(::kill(testPid, 0), 0);
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
