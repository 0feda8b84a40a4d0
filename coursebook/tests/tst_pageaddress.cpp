#include "coursewindow.h"
#include "pagemap.h"
#include "windowtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

namespace {

constexpr int kLoadTimeout = 20000;

bool writePage(const QString &fileName, const QString &title)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title>"
                                     "</head><body>%1</body></html>")
                          .arg(title)
                          .toUtf8()) > 0;
}

} // namespace

// Each address the shell builds must load the very file it names, whatever characters the base
// folder holds.
class TestPageAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::addLibraryPath(QStringLiteral(COURSE_ROOT)); }

    void baseFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("spaces") << "my course  two spaces";
        QTest::newRow("Cyrillic") << "Курс Excel (учебный)";
        QTest::newRow("URL escapes") << "a#b?c&d=e%20f%zz;g'h";
        QTest::newRow("plus, brackets, tilde") << "+100 [x] {y} ~z @w";
        QTest::newRow("dots") << "course..d.";
    }

    // Through the real main window, made with the base folder as the current directory.
    void baseFolder()
    {
        QFETCH(QString, folder);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString base = temp.path() + QLatin1Char('/') + folder;
        QVERIFY(writePage(base + "/teoria/6/6.5.html", "intended page"));
        // A file where a wrongly escaped address could land instead.
        QVERIFY(writePage(temp.path() + "/teoria/6/6.5.html", "wrong page"));

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(base));
        CourseWindow courseWindow;
        QDir::setCurrent(previous);
        QCOMPARE(courseWindow.baseFolder(), base);
        QVERIFY(WindowTest::showWindow(&courseWindow));
        WindowTest::control<QAction>(&courseWindow, "N57")->trigger();
        auto *pane = WindowTest::control<QWebEngineView>(&courseWindow, "WebBrowser1");
        QVERIFY(pane);
        QSignalSpy loaded(pane, &QWebEngineView::loadFinished);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(pane->title(), QStringLiteral("intended page"));
        QCOMPARE(pane->url().toLocalFile(), base + "/teoria/6/6.5.html");
    }

    // A base folder at the root: the address starts with "//", which must not turn the first
    // folder into a host. The root itself is not ours to write, so the page lies under it.
    void rootBaseFolder()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString pagePath = temp.path() + "/teoria/1/0.html";
        QVERIFY(pagePath.startsWith(QLatin1Char('/')));
        QVERIFY(writePage(pagePath, "under the root"));

        const QString address = pageAddress(QStringLiteral("/"), pagePath);
        QCOMPARE(address, QLatin1Char('/') + pagePath);
        QWebEngineView view;
        view.resize(400, 300);
        QVERIFY(WindowTest::showWindow(&view));
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.load(pageUrl(address));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(view.title(), QStringLiteral("under the root"));
    }
};

QTEST_MAIN(TestPageAddress)
#include "tst_pageaddress.moc"
