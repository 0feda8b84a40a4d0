#include "coursefilemap.h"
#include "coursewindow.h"
#include "windowtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <sys/stat.h>

namespace {

constexpr int kLoadTimeout = 20000;

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray probePage()
{
    QFile file(QStringLiteral(PROBE_PAGE));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of a page's script, or nothing when it gives no answer within ten seconds.
QVariant runScript(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    (void)QTest::qWaitFor([&done] { return done; }, 10000);
    return result;
}

} // namespace

// What a course page, its scripts included, can reach: the course's own page files, and
// nothing else.
class TestCourseFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::addLibraryPath(QStringLiteral(COURSE_ROOT)); }

    void probePageStaysInTheCourse()
    {
        QTemporaryDir root;
        QTemporaryDir outside;
        writeFile(root.filePath("teoria/6/6.5.html"), probePage());
        writeFile(root.filePath("teoria/6/own.css"), "body { color: #123456 } /* own style */");
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(root.filePath("teoria/6/own.png")));
        writeFile(root.filePath("test/Test.db"), QByteArray("SQLite format 3\0secret key", 26));
        writeFile(root.filePath("test/test.ini"), "AdminPassword=\"secret hash\"\n");
        writeFile(outside.filePath("secret.html"), "outside secret");
        QVERIFY(
            QFile::link(outside.filePath("secret.html"), root.filePath("teoria/6/outside.html")));

        CourseWindow courseWindow(root.path());
        QVERIFY(WindowTest::showWindow(&courseWindow));
        const auto boxes = WindowTest::answerMessageBoxes([&] {
            WindowTest::control<QAction>(&courseWindow, "N57")->trigger();
            auto *pane = WindowTest::control<QWebEngineView>(&courseWindow, "WebBrowser1");
            QVERIFY(pane);
            QTRY_COMPARE_WITH_TIMEOUT(pane->title(), QStringLiteral("done"), kLoadTimeout);

            QVariant answer;
            pane->page()->runJavaScript(QStringLiteral("JSON.stringify(window.results)"),
                                        [&answer](const QVariant &v) { answer = v; });
            QTRY_VERIFY(answer.isValid());
            const QJsonObject results =
                QJsonDocument::fromJson(answer.toString().toUtf8()).object();
            for (const char *refused : {"passwd", "passwdByRequest", "rootFolder", "network",
                                        "networkByRequest", "dots"}) {
                const QString got = results.value(QLatin1String(refused)).toString();
                QVERIFY2(
                    !got.contains(QStringLiteral("root:")) &&
                        (got == QLatin1String("refused") || got.contains(QStringLiteral("не "))),
                    qPrintable(QStringLiteral("%1: %2").arg(refused, got)));
            }
            for (const char *hidden : {"bank", "settings", "linkOut", "folder"}) {
                const QString got = results.value(QLatin1String(hidden)).toString();
                QVERIFY2(!got.contains(QStringLiteral("secret")) &&
                             !got.contains(QStringLiteral("6.5.html")),
                         qPrintable(QStringLiteral("%1: %2").arg(hidden, got)));
            }
            // The page's own files still come.
            QVERIFY(results.value("ownStyle").toString().contains(QStringLiteral("own style")));
            QCOMPARE(results.value("picture").toInt(), 3);
            QCOMPARE(results.value("window").toString(), QStringLiteral("null"));
            QCOMPARE(results.value("confirm").toBool(), false);
        });
        // No page box ever reached the shell.
        QCOMPARE(boxes.count(), 0);
        QVERIFY(courseWindow.isVisible());
    }

    // The demonstrations' player, the scripts a video page loads one after another, starts and
    // plays its demonstration when the real course root is served under the course: scheme.
    void demonstrationPlays()
    {
        CourseWindow courseWindow(QStringLiteral(COURSE_ROOT));
        QVERIFY(WindowTest::showWindow(&courseWindow));
        WindowTest::control<QAction>(&courseWindow, "EXCEL4")->trigger(); // /video/1_1.html
        auto *pane = WindowTest::control<QWebEngineView>(&courseWindow, "WebBrowser1");
        QVERIFY(pane);
        QTRY_COMPARE_WITH_TIMEOUT(pane->title(), QStringLiteral("ИЗ ЧЕГО СОСТОИТ EXCEL"),
                                  kLoadTimeout);
        QCOMPARE(pane->url().scheme(), QStringLiteral("course"));
        QWebEnginePage *page = pane->page();
        QTRY_COMPARE(runScript(page, QStringLiteral("typeof CoursePlayer")).toString(),
                     QStringLiteral("object"));
        const int total = runScript(page, QStringLiteral("CoursePlayer.state().total")).toInt();
        QVERIFY2(total >= 8, qPrintable(QString::number(total)));
        QCOMPARE(
            runScript(page, QStringLiteral("CoursePlayer.step(%1).index").arg(total - 1)).toInt(),
            total - 1);
        QCOMPARE(runScript(page, QStringLiteral("CoursePlayer.problems().join('; ')")).toString(),
                 QString());
        // The sheet's formula computed and the window drawn.
        QCOMPARE(runScript(page, QStringLiteral("CoursePlayer.cell('B5').text")).toString(),
                 QStringLiteral("2080"));
        QVERIFY(
            runScript(page, QStringLiteral("document.querySelectorAll('.demo-screen *').length"))
                .toInt() > 100);
    }

    // What lies in the course root under a page's name but is no page file: it is judged by
    // what it is, not by its name, gets the shell's notice, and never holds the shell up.
    void entriesThatAreNoPages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("link to the question bank")
            << "bank link" << QStringLiteral("Файл не для страниц");
        QTest::newRow("named pipe") << "pipe" << QStringLiteral("Файл не для страниц");
        QTest::newRow("link to a named pipe")
            << "pipe link" << QStringLiteral("Файл не для страниц");
        QTest::newRow("links in a ring") << "ring" << QStringLiteral("Страница не найдена");
        QTest::newRow("link to nothing") << "dangling" << QStringLiteral("Страница не найдена");
        QTest::newRow("link out of the root") << "outside" << QStringLiteral("Адрес вне курса");
    }
    void entriesThatAreNoPages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QTemporaryDir root, outside;
        writeFile(root.filePath("test/Test.db"), QByteArray("SQLite format 3\0secret key", 26));
        writeFile(outside.filePath("page.html"), "<title>secret</title>secret");
        writeFile(root.filePath("teoria/1/0.html"), "<title>next</title>next");
        const QString page = root.filePath("teoria/slov.html");
        if (kind == QLatin1String("bank link")) {
            QVERIFY(QFile::link("../test/Test.db", page));
        } else if (kind.startsWith(QLatin1String("pipe"))) {
            const QString pipe = kind == QLatin1String("pipe") ? page : root.filePath("p.html");
            QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            if (pipe != page)
                QVERIFY(QFile::link(QStringLiteral("../p.html"), page));
        } else if (kind == QLatin1String("ring")) {
            QVERIFY(QFile::link(QStringLiteral("ring.html"), page));
            QVERIFY(QFile::link(QStringLiteral("slov.html"), root.filePath("teoria/ring.html")));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(QStringLiteral("gone.html"), page));
        } else {
            QVERIFY(QFile::link(outside.filePath("page.html"), page));
        }
        CourseWindow courseWindow(root.path());
        QVERIFY(WindowTest::showWindow(&courseWindow));
        WindowTest::control<QAction>(&courseWindow, "N4")->trigger(); // /teoria/slov.html
        auto *pane = WindowTest::control<QWebEngineView>(&courseWindow, "WebBrowser1");
        QVERIFY(pane);
        QTRY_COMPARE_WITH_TIMEOUT(pane->title(), title, kLoadTimeout);
        const QString text = runScript(pane->page(), "document.body.innerText").toString();
        QVERIFY2(!text.contains(QStringLiteral("secret")), qPrintable(text));
        // The shell goes on serving.
        WindowTest::control<QAction>(&courseWindow, "N7")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(pane->title(), QStringLiteral("next"), kLoadTimeout);
    }

    // The addresses a page may ask for, mapped without the web engine on a small course root:
    // only an ordinary page file under the root is opened, everything else gets its notice.
    void addressesMapToFiles_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("type"); // of the file served; empty for none
        QTest::addColumn<QString>("title");   // of the notice; empty for none
        const QString page = QStringLiteral("course://course/teoria/1/");
        QTest::newRow("page") << page + "1.html" << QByteArray("text/html") << QString();
        QTest::newRow("picture, capital extension")
            << page + "picture.PNG" << QByteArray("image/png") << QString();
        QTest::newRow("query and fragment")
            << page + "1.html?x=1#y" << QByteArray("text/html") << QString();
        QTest::newRow("root") << "course://course/" << QByteArray() << QString();
        QTest::newRow("root without a slash") << "course://course" << QByteArray() << QString();
        QTest::newRow("another host")
            << "course://elsewhere/teoria/1/1.html" << QByteArray() << "Адрес вне курса";
        QTest::newRow("dots") << page + "../../test/Test.db" << QByteArray() << "Адрес вне курса";
        QTest::newRow("encoded dots")
            << page + "%2e%2E/%2E%2e/test/Test.db" << QByteArray() << "Адрес вне курса";
        QTest::newRow("encoded NUL") << page + "1.html%00.png" << QByteArray() << "Адрес вне курса";
        QTest::newRow("link out of the root")
            << page + "out.html" << QByteArray() << "Адрес вне курса";
        QTest::newRow("the bank") << "course://course/test/Test.db" << QByteArray()
                                  << "Файл не для страниц";
        QTest::newRow("link to the bank")
            << page + "bank.html" << QByteArray() << "Файл не для страниц";
        QTest::newRow("named pipe")
            << "course://course/teoria/pipe.html" << QByteArray() << "Файл не для страниц";
        QTest::newRow("link to a named pipe")
            << page + "pipe.css" << QByteArray() << "Файл не для страниц";
        QTest::newRow("folder") << "course://course/teoria/1" << QByteArray()
                                << "Это папка, а не страница";
        QTest::newRow("missing") << page + "2.html" << QByteArray() << "Страница не найдена";
    }
    void addressesMapToFiles()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, type);
        QFETCH(QString, title);
        QTemporaryDir folder;
        const QString root = folder.filePath("course");
        writeFile(root + "/teoria/1/1.html", "<title>page</title>");
        writeFile(root + "/teoria/1/picture.PNG", "\x89PNG");
        writeFile(root + "/test/Test.db", "secret bank");
        writeFile(folder.filePath("outside/secret.html"), "secret");
        QVERIFY(QFile::link(folder.filePath("outside/secret.html"), root + "/teoria/1/out.html"));
        QVERIFY(QFile::link("../../test/Test.db", root + "/teoria/1/bank.html"));
        QCOMPARE(mkfifo(QFile::encodeName(root + "/teoria/pipe.html").constData(), 0600), 0);
        QVERIFY(QFile::link("../pipe.html", root + "/teoria/1/pipe.css"));

        const CourseFileMap map(root);
        const CourseFileMap::Reply reply = map.reply(QUrl(address));
        if (!type.isEmpty()) {
            QCOMPARE(reply.kind, CourseFileMap::Reply::Kind::File);
            QCOMPARE(reply.type, type);
            QVERIFY(reply.file && reply.file->isOpen());
            QVERIFY(!reply.file->readAll().contains("secret"));
        } else if (!title.isEmpty()) {
            QCOMPARE(reply.kind, CourseFileMap::Reply::Kind::Notice);
            QCOMPARE(reply.title, title);
            QVERIFY(!reply.text.isEmpty());
            QVERIFY(!reply.file);
        } else {
            QCOMPARE(reply.kind, CourseFileMap::Reply::Kind::Blank);
        }
    }

    // A page whose script never ends does not keep the student from the next item.
    void stuckPageIsReplaced()
    {
        QTemporaryDir root;
        writeFile(root.filePath("teoria/6/6.5.html"),
                  "<!DOCTYPE html><html><head><title>loading</title></head><body><script>"
                  "window.addEventListener('load', () => { document.title = 'stuck'; for (;;) {} "
                  "});</script></body></html>");
        writeFile(root.filePath("teoria/1/0.html"),
                  "<!DOCTYPE html><html><head><title>next</title></head><body></body></html>");
        CourseWindow courseWindow(root.path());
        QVERIFY(WindowTest::showWindow(&courseWindow));
        WindowTest::control<QAction>(&courseWindow, "N57")->trigger();
        auto *pane = WindowTest::control<QWebEngineView>(&courseWindow, "WebBrowser1");
        QVERIFY(pane);
        // The title changes just before the script starts its endless loop.
        QTRY_COMPARE_WITH_TIMEOUT(pane->title(), QStringLiteral("stuck"), kLoadTimeout);
        WindowTest::control<QAction>(&courseWindow, "N7")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(pane->title(), QStringLiteral("next"), kLoadTimeout);
    }
};

QTEST_MAIN(TestCourseFiles)
#include "tst_coursefiles.moc"
