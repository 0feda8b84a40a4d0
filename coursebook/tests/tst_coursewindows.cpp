#include "pagemap.h"
#include "russiantexts.h"
#include "shellwindows.h"
#include "windowtest.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QQuickWidget>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <memory>

using WindowTest::control;

namespace {

constexpr int kLoadTimeout = 20000;

// A course root in a temporary folder with the pages given as path and title.
class CourseRoot
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

    void writePage(const QString &pagePath, const QString &title)
    {
        const QString fileName = m_dir.path() + pagePath;
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1"
                                  "</title></head><body><h1>%1</h1></body></html>")
                       .arg(title)
                       .toUtf8());
    }

private:
    QTemporaryDir m_dir;
};

// The web engine's page processes of this program, read from /proc: how many, their resident
// memory and the processor time they have used.
struct PageProcesses
{
    int count = 0;
    qint64 residentKb = 0;
    qint64 cpuTicks = 0;
};

PageProcesses pageProcesses()
{
    struct Process
    {
        int parent = 0;
        qint64 residentKb = 0;
        qint64 cpuTicks = 0;
    };
    QHash<int, Process> processes;
    const qint64 pageKb = sysconf(_SC_PAGESIZE) / 1024;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the name in brackets: state, parent, ... utime is the 12th, stime the 13th, the
        // resident pages the 22nd.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 22)
            continue;
        processes.insert(pid, {fields[1].toInt(), fields[21].toLongLong() * pageKb,
                               fields[11].toLongLong() + fields[12].toLongLong()});
    }
    const auto isZygote = [](int pid) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("--type=zygote");
    };
    PageProcesses found;
    for (auto it = processes.cbegin(); it != processes.cend(); ++it) {
        // The web engine's zygote forks the page processes, which keep its command line.
        if (!isZygote(it.value().parent))
            continue;
        int ancestor = it.value().parent;
        for (int depth = 0; depth < 8 && ancestor > 1 && ancestor != getpid(); ++depth)
            ancestor = processes.value(ancestor).parent;
        if (ancestor != getpid())
            continue;
        ++found.count;
        found.residentKb += it.value().residentKb;
        found.cpuTicks += it.value().cpuTicks;
    }
    return found;
}

qint64 ownResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Whether a picture of the pane shows the background picture. The web engine decodes the JPEG
// with a decoder of its own, so a few levels of difference are allowed; a page or a plain frame
// differs by far more.
bool looksLike(const QImage &shown, const QImage &picture)
{
    if (shown.isNull() || picture.isNull())
        return false;
    qint64 difference = 0;
    qint64 samples = 0;
    for (int y = 0; y < std::min(shown.height(), picture.height()); y += 7) {
        for (int x = 0; x < std::min(shown.width(), picture.width()); x += 7) {
            const QColor a = shown.pixelColor(x, y);
            const QColor b = picture.pixelColor(x, y);
            difference +=
                qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
            ++samples;
        }
    }
    return samples > 0 && difference < samples * 12;
}

// The two windows as main() makes them over the given course root.
struct Shell
{
    explicit Shell(const QString &folder) : windows(std::make_unique<ShellWindows>(folder)) {}

    CourseWindow *course() const { return &windows->course; }
    TitleWindow *title() const { return &windows->title; }

    // Shows the title window and clicks its picture.
    bool openCourse()
    {
        if (!WindowTest::showWindow(title()))
            return false;
        QTest::mouseClick(control<QLabel>(title(), "Image1"), Qt::LeftButton, {}, QPoint(10, 10));
        return QTest::qWaitForWindowExposed(course());
    }

    QAction *item(const char *name) const { return control<QAction>(course(), name); }
    QWebEngineView *pane() const { return control<QWebEngineView>(course(), "WebBrowser1"); }

    bool paneOnTop() const
    {
        QWidget *client = course()->centralWidget();
        QWidget *top = client->childAt(client->rect().center());
        return top && (top == pane() || pane()->isAncestorOf(top));
    }

    // What the web engine has drawn on the pane.
    QImage paneFrame() const
    {
        auto *surface = qobject_cast<QQuickWidget *>(pane()->focusProxy());
        return surface ? surface->grabFramebuffer() : QImage();
    }

    // Whether the client area shows the background picture: the picture itself on top, or the
    // pane on top showing the same.
    bool showsBackground() const
    {
        auto *image = control<QLabel>(course(), "Image1");
        return !paneOnTop() || looksLike(paneFrame(), image->pixmap().toImage());
    }

    std::unique_ptr<ShellWindows> windows;
};

} // namespace

class TestCourseWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The browser pane's plugin lies beside the shell in the course root.
        QCoreApplication::addLibraryPath(QStringLiteral(COURSE_ROOT));
        // In Russian, as the shell's main() sets it.
        useRussianQtTexts(*QCoreApplication::instance());
    }

    void titleWindow()
    {
        Shell shell(QDir::tempPath());
        QVERIFY(WindowTest::showWindow(shell.title()));
        QWidget *title = shell.title();
        QCOMPARE(title->windowTitle(), QString());
        const Qt::WindowFlags flags = title->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(title->findChildren<QAbstractScrollArea *>().isEmpty());

        auto *image = control<QLabel>(title, "Image1");
        QVERIFY(image);
        QCOMPARE(image->geometry(), QRect(0, 0, 569, 425));
        QCOMPARE(image->pixmap().size(), QSize(567, 425));
        QVERIFY(!image->hasScaledContents());
        QCOMPARE(image->alignment(), Qt::AlignLeft | Qt::AlignTop);

        // A window smaller or larger than the picture neither moves nor scales it.
        for (const QSize size : {QSize(300, 200), QSize(900, 700)}) {
            title->resize(size);
            QTRY_COMPARE(title->size(), size);
            QCOMPARE(image->geometry(), QRect(0, 0, 569, 425));
        }
        QVERIFY(!shell.course()->isVisible());
    }

    void titleClick_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("opens");
        QTest::newRow("top left") << QPoint(0, 0) << true;
        QTest::newRow("middle") << QPoint(283, 212) << true;
        QTest::newRow("strip right of the picture") << QPoint(568, 100) << true;
        QTest::newRow("bottom right of the control") << QPoint(568, 424) << true;
        QTest::newRow("right of the control") << QPoint(569, 100) << false;
        QTest::newRow("below the control") << QPoint(100, 428) << false;
    }

    void titleClick()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, opens);
        Shell shell(QDir::tempPath());
        QWidget *title = shell.title();
        QVERIFY(WindowTest::showWindow(title));
        QVERIFY(title->rect().contains(at));
        QWidget *target = title->childAt(at) ? title->childAt(at) : title;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(title, at));
        QCOMPARE(shell.course()->isVisible(), opens);
        QCOMPARE(title->isVisible(), !opens);
        if (opens) {
            QVERIFY(QTest::qWaitForWindowExposed(shell.course()));
            // The title window cannot come back: nothing in the main window shows it.
            QVERIFY(!title->isVisible());
        }
    }

    void mainWindow()
    {
        Shell shell(QDir::tempPath());
        QVERIFY(shell.openCourse());
        CourseWindow *course = shell.course();
        QCOMPARE(course->windowTitle(), QStringLiteral("Электронный табличный процессор MS Excel"));
        QVERIFY(!(course->windowFlags() &
                  (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(course->centralWidget()->size(), QSize(1015, 682));
        QVERIFY(course->findChildren<QAbstractScrollArea *>().isEmpty());

        auto *image = control<QLabel>(course, "Image1");
        QVERIFY(image);
        QVERIFY(image->isVisible());
        QCOMPARE(image->pixmap().size(), QSize(1024, 683));
        QVERIFY(!image->hasScaledContents());
        QCOMPARE(image->geometry(), course->centralWidget()->rect());
        // The pane is made before the window comes up, under the picture, and comes on top
        // once it shows the same picture itself, with no page asked for.
        QVERIFY(shell.pane());
        QVERIFY(shell.showsBackground());
        QTRY_VERIFY_WITH_TIMEOUT(shell.paneOnTop(), kLoadTimeout);
        QVERIFY(shell.showsBackground());
        QCOMPARE(shell.pane()->url(), coursePageUrl(QString()));
        QCOMPARE(course->courseRoot(), QDir::tempPath());
    }

    void menu()
    {
        Shell shell(QDir::tempPath());
        QVERIFY(shell.openCourse());
        QMenuBar *bar = control<QMenuBar>(shell.course(), "MainMenu1");
        QVERIFY(bar);
        QStringList names, captions;
        for (QAction *action : bar->actions()) {
            names << action->objectName();
            captions << action->text();
        }
        QCOMPARE(names, (QStringList{"N1", "N2", "N3", "N6", "N5", "N4", "N90"}));
        QCOMPARE(captions, (QStringList{"ТЕОРИЯ", "ВИДЕОМАТЕРИАЛ", "ЛАБОРАТОРНЫЕ РАБОТЫ", "ЗАДАНИЯ",
                                        "ИТОГОВОЕ ТЕСТИРОВАНИЕ", "СЛОВАРЬ ТЕРМИНОВ", "ВЫХОД"}));

        // Walk the whole menu: 129 commands and 23 submenus, none with a shortcut, a check mark
        // or a picture.
        int commands = 0, submenus = 0;
        std::function<void(const QList<QAction *> &)> walk = [&](const QList<QAction *> &actions) {
            for (QAction *action : actions) {
                QVERIFY2(action->isEnabled() && action->isVisible(),
                         qPrintable(action->objectName()));
                QVERIFY(action->shortcut().isEmpty());
                QVERIFY(!action->isCheckable());
                QVERIFY(action->icon().isNull());
                QVERIFY(!action->text().contains(QLatin1Char('&')));
                if (QMenu *submenu = action->menu()) {
                    ++submenus;
                    QCOMPARE(submenu->objectName(), action->objectName());
                    walk(submenu->actions());
                } else {
                    ++commands;
                }
            }
        };
        walk(bar->actions());
        QCOMPARE(commands, 129);
        QCOMPARE(submenus, 23);

        // Spot checks of order inside the submenus.
        QMenu *theory = control<QMenu>(shell.course(), "N1");
        QCOMPARE(theory->actions().first()->objectName(), QStringLiteral("N7"));
        QCOMPARE(theory->actions().last()->objectName(), QStringLiteral("Excel1"));
        QMenu *tasks = control<QMenu>(shell.course(), "N6");
        QStringList taskCaptions;
        for (QAction *action : tasks->actions())
            taskCaptions << action->text();
        QCOMPARE(taskCaptions,
                 (QStringList{"Задание 1", "Задание 2", "Задание 3", "Задание 4", "Задание 5"}));
    }

    void firstPageItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("pagePath");
        QTest::newRow("introduction") << "N7"
                                      << "/teoria/1/0.html";
        QTest::newRow("deep in the video") << "N146"
                                           << "/video/8_4.html";
        QTest::newRow("glossary in the bar") << "N4"
                                             << "/teoria/slov.html";
        QTest::newRow("laboratory work") << "N119"
                                         << "/lab/laba10.html";
    }

    void firstPageItem()
    {
        QFETCH(QString, item);
        QFETCH(QString, pagePath);
        CourseRoot root;
        QVERIFY(root.isValid());
        root.writePage(pagePath, item);
        Shell shell(root.path());
        QVERIFY(shell.openCourse());

        shell.item(item.toLatin1().constData())->trigger();
        QWebEngineView *pane = shell.pane();
        QVERIFY(pane);
        QSignalSpy loaded(pane, &QWebEngineView::loadFinished);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(pane->title(), item);
        QCOMPARE(pane->url(), QUrl(QStringLiteral("course://course") + pagePath));

        QWidget *client = shell.course()->centralWidget();
        QVERIFY(pane->isVisible());
        QCOMPARE(pane->geometry(), client->rect());
        // The page is on top of the picture now.
        QTRY_VERIFY(pane->isAncestorOf(client->childAt(client->rect().center())) ||
                    client->childAt(client->rect().center()) == pane);

        // The pane follows the window's size from now on.
        shell.course()->resize(700, 450);
        QTRY_COMPARE(client->width(), 700);
        QTRY_COMPARE(pane->size(), client->size());
        shell.course()->resize(1200, 800);
        QTRY_COMPARE(client->width(), 1200);
        QTRY_COMPARE(pane->size(), client->size());
    }

    // The background picture gives way only to the first page drawn: looked at as often as the
    // event loop turns, the client area shows the picture until it shows the page whole, never
    // an empty pane in between, whether the picture is on the label or on the pane. A page that
    // draws nothing but its background comes up all the same. Once the pane shows the picture,
    // the web engine replaces it as it replaces a page by the next: a page with text in it is
    // drawn whole in its place, and a page whose script writes its text only after the load
    // shows its own background meanwhile, as it would coming second.
    void pictureGivesWayToADrawnPage_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("paneFirst");
        const QByteArray text("<!DOCTYPE html><html><body><h1>Текст</h1></body></html>");
        // Its load ends while the page still shows nothing but white.
        const QByteArray textAfterLoad(
            "<!DOCTYPE html><html><body><script>window.onload = () => setTimeout(() => { "
            "document.body.innerHTML = '<h1>Текст</h1>' }, 100);</script></body></html>");
        const QByteArray plain(
            "<!DOCTYPE html><html><body style=\"background: #fff\"></body></html>");
        for (const bool paneFirst : {false, true}) {
            const char *where = paneFirst ? ", picture on the pane" : ", picture on the label";
            QTest::addRow("text%s", where) << text << false << paneFirst;
            if (!paneFirst)
                QTest::addRow("text drawn after the load%s", where)
                    << textAfterLoad << false << paneFirst;
            QTest::addRow("nothing but the background%s", where) << plain << true << paneFirst;
        }
    }
    void pictureGivesWayToADrawnPage()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, plain);
        QFETCH(bool, paneFirst);
        CourseRoot root;
        QVERIFY(root.isValid());
        const QString fileName = root.path() + QStringLiteral("/teoria/slov.html");
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page);
        file.close();
        Shell shell(root.path());
        QVERIFY(shell.openCourse());
        QWebEngineView *pane = shell.pane();
        QVERIFY(pane);
        if (paneFirst)
            QTRY_VERIFY_WITH_TIMEOUT(shell.paneOnTop(), kLoadTimeout);
        QSignalSpy loaded(pane, &QWebEngineView::loadFinished);

        shell.item("N4")->trigger();
        QImage drawn;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                if (shell.showsBackground())
                    return false;
                drawn = shell.paneFrame();
                return true;
            }(),
            kLoadTimeout);
        QVERIFY(!drawn.isNull());
        // Over the picture on the label, a plain page is shown only once it has loaded; on the
        // pane, the web engine shows a page's background as soon as the page is there.
        if (plain && !paneFirst)
            QVERIFY(!loaded.isEmpty());
        QCOMPARE(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(Qt::white));
        const auto colours = [&drawn] {
            QSet<QRgb> seen;
            for (int y = 0; y < drawn.height(); y += 2)
                for (int x = 0; x < drawn.width(); x += 2)
                    seen.insert(drawn.pixel(x, y));
            return seen.size();
        }();
        QCOMPARE(colours > 1, !plain);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kLoadTimeout);
        QCOMPARE(loaded.first().first().toBool(), true);
        QTRY_VERIFY(shell.paneOnTop());
    }

    // The web engine's own texts, its context menu's items, are in Russian, and pages are told
    // the student reads Russian.
    void webEngineTextsInRussian()
    {
        CourseRoot root;
        root.writePage("/teoria/slov.html", "Словарь");
        Shell shell(root.path());
        QVERIFY(shell.openCourse());
        shell.item("N4")->trigger();
        QWebEngineView *pane = shell.pane();
        QVERIFY(pane);
        QSignalSpy loaded(pane, &QWebEngineView::loadFinished);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);

        const QList<std::pair<QWebEnginePage::WebAction, QString>> actions{
            {QWebEnginePage::Back, QStringLiteral("Назад")},
            {QWebEnginePage::Reload, QStringLiteral("Перезагрузить")},
            {QWebEnginePage::Copy, QStringLiteral("Копировать")},
            {QWebEnginePage::SelectAll, QStringLiteral("Выделить всё")},
        };
        for (const auto &[action, caption] : actions)
            QCOMPARE(pane->page()->action(action)->text().remove(QLatin1Char('&')), caption);

        QVariant languages;
        pane->page()->runJavaScript(QStringLiteral("navigator.languages.join(' ')"),
                                    [&languages](const QVariant &result) { languages = result; });
        QTRY_VERIFY_WITH_TIMEOUT(languages.isValid(), kLoadTimeout);
        QVERIFY2(languages.toString().startsWith(QStringLiteral("ru")),
                 qPrintable(languages.toString()));
    }

    void sameItemTwiceLoadsAgain()
    {
        CourseRoot root;
        root.writePage("/teoria/3/3.5.html", "first");
        Shell shell(root.path());
        QVERIFY(shell.openCourse());
        shell.item("N37")->trigger();
        QWebEngineView *pane = shell.pane();
        QVERIFY(pane);
        QSignalSpy loaded(pane, &QWebEngineView::loadFinished);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);
        QCOMPARE(pane->title(), QStringLiteral("first"));

        root.writePage("/teoria/3/3.5.html", "second");
        shell.item("N37")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, kLoadTimeout);
        QCOMPARE(loaded.last().first().toBool(), true);
        QTRY_COMPARE(pane->title(), QStringLiteral("second"));
        QCOMPARE(shell.pane(), pane);
    }

    // A missing page and a folder show a Russian page of the shell's that names them; the
    // items stay usable.
    void missingPageAndFolder_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("words");
        QTest::newRow("missing page") << "missing" << QStringLiteral("Страница не найдена")
                                      << QStringLiteral("/teoria/5/t5.html");
        QTest::newRow("folder") << "folder" << QStringLiteral("Это папка, а не страница")
                                << QStringLiteral("/teoria/5/t5.html — папка курса");
    }
    void missingPageAndFolder()
    {
        QFETCH(QString, what);
        QFETCH(QString, title);
        QFETCH(QString, words);
        CourseRoot root;
        root.writePage("/teoria/1/0.html", "introduction");
        if (what == QLatin1String("folder"))
            root.writePage("/teoria/5/t5.html/inside.html", "inside");
        Shell shell(root.path());
        QVERIFY(shell.openCourse());

        const auto boxes = WindowTest::answerMessageBoxes([&] {
            shell.item("N52")->trigger();
            QWebEngineView *pane = shell.pane();
            QVERIFY(pane);
            QSignalSpy loaded(pane, &QWebEngineView::loadFinished);
            QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);
            QTRY_COMPARE(pane->title(), title);
            QString text;
            pane->page()->toPlainText([&text](const QString &t) { text = t; });
            QTRY_VERIFY(!text.isEmpty());
            QVERIFY2(text.contains(words), qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("inside.html")));

            shell.item("N7")->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, kLoadTimeout);
            QCOMPARE(loaded.last().first().toBool(), true);
            QCOMPARE(pane->title(), QStringLiteral("introduction"));
        });
        QCOMPARE(boxes.count(), 0);
        QVERIFY(shell.course()->isVisible());
    }

    // The pages come from the course root the shell was given, whatever the current directory.
    void pagesComeFromTheCourseRoot()
    {
        CourseRoot first, second;
        first.writePage("/teoria/1/0.html", "first root");
        second.writePage("/teoria/1/0.html", "second root");
        const QString previous = QDir::currentPath();
        QDir::setCurrent(second.path());
        Shell shell(first.path());
        QVERIFY(shell.openCourse());
        shell.item("N7")->trigger();
        QDir::setCurrent(previous);
        QWebEngineView *pane = shell.pane();
        QVERIFY(pane);
        QSignalSpy loaded(pane, &QWebEngineView::loadFinished);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);
        QCOMPARE(pane->title(), QStringLiteral("first root"));
    }

    // A page the student leaves goes, and its page process with it or serving the next page; a
    // page whose script is stuck in a loop is left for a new page process, and the stuck one
    // ends. After 50 pages the shell holds the one page process of the page on show, idle.
    void pagesLeftBehindAreFreed()
    {
        const QList<PageItem> items = pageItems().first(50);
        constexpr int kStuck = 20;
        CourseRoot root;
        QVERIFY(root.isValid());
        for (const PageItem &item : items)
            root.writePage(item.path, item.name);
        QFile stuck(root.path() + items[kStuck].path);
        QVERIFY(stuck.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stuck.write("<!DOCTYPE html><html><head><title>stuck</title></head><body><h1>stuck</h1>"
                    "<script>window.addEventListener('load', () => setTimeout(() => { for (;;) {} "
                    "}, 50));</script></body></html>");
        stuck.close();
        Shell shell(root.path());
        QVERIFY(shell.openCourse());

        PageProcesses first;
        qint64 firstOwnKb = 0;
        for (int i = 0; i < items.size(); ++i) {
            shell.item(items[i].name.toLatin1().constData())->trigger();
            QVERIFY(shell.pane());
            QTRY_COMPARE_WITH_TIMEOUT(shell.pane()->title(),
                                      i == kStuck ? QStringLiteral("stuck") : items[i].name,
                                      kLoadTimeout);
            if (i == kStuck) {
                // Until its script spins.
                const qint64 before = pageProcesses().cpuTicks;
                QTRY_VERIFY_WITH_TIMEOUT(pageProcesses().cpuTicks - before > 20, kLoadTimeout);
            }
            if (i == 0) {
                QTRY_COMPARE_WITH_TIMEOUT(pageProcesses().count, 1, kLoadTimeout);
                first = pageProcesses();
                firstOwnKb = ownResidentKb();
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(pageProcesses().count, 1, kLoadTimeout);
        // Idle: the stuck page's loop is over.
        const PageProcesses settled = pageProcesses();
        QTest::qWait(1000);
        const qint64 ticksPerSecond = sysconf(_SC_CLK_TCK);
        QVERIFY2(pageProcesses().cpuTicks - settled.cpuTicks < ticksPerSecond / 4,
                 qPrintable(QString::number(pageProcesses().cpuTicks - settled.cpuTicks)));
        // A page process kept for every page would hold tens of megabytes each.
        const qint64 grownKb = settled.residentKb + ownResidentKb() - first.residentKb - firstOwnKb;
        qInfo("page processes: %lld kB after the first page, %lld kB after %lld pages; the "
              "shell grew by %lld kB in all",
              first.residentKb, settled.residentKb, qint64(items.size()), grownKb);
        QVERIFY2(grownKb < 64 * 1024, qPrintable(QString::number(grownKb)));
    }

    void closing_data()
    {
        QTest::addColumn<bool>("byExitItem");
        QTest::newRow("ВЫХОД") << true;
        QTest::newRow("close keystroke on the main window") << false;
    }

    // Both end the shell: the main window closes first, then the title window, whose closing
    // ends the program.
    void closing()
    {
        QFETCH(bool, byExitItem);
        Shell shell(QDir::tempPath());
        QVERIFY(shell.openCourse());
        QStringList order;
        connect(shell.course(), &CourseWindow::closed, this, [&] { order << "main"; });
        connect(shell.title(), &TitleWindow::closed, this,
                [&] { order << (shell.course()->isVisible() ? "title before main" : "title"); });
        if (byExitItem)
            shell.item("N90")->trigger();
        else
            QVERIFY(shell.course()->close());
        QTRY_COMPARE(order, (QStringList{"main", "title"}));
        QVERIFY(!shell.course()->isVisible());
        QVERIFY(!shell.title()->isVisible());
    }

    void closingTheTitleWindowEnds()
    {
        Shell shell(QDir::tempPath());
        QVERIFY(WindowTest::showWindow(shell.title()));
        QSignalSpy closed(shell.title(), &TitleWindow::closed);
        QVERIFY(shell.title()->close());
        QCOMPARE(closed.size(), 1);
        QVERIFY(!shell.course()->isVisible());
    }
};

QTEST_MAIN(TestCourseWindows)
#include "tst_coursewindows.moc"
