/*
 * Builds a small course on disk under folder names with awkward characters, opens one page through
 * the main window's menu action and reads the title of what was loaded. The same relative path
 * also exists in the parent folder and in the current directory under other titles, so the title
 * tells which file was reached.
 */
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

// A missing folder shows up as a failed open, and so as false. Both %1 marks take the title, which
// the test reads back from the pane.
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

// Each address the shell builds must load the very file it names, whatever characters the
// course root's folder holds and whatever the current directory is.
class TestPageAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::addLibraryPath(QStringLiteral(COURSE_ROOT)); }

    void courseRoot_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("spaces") << "my course  two spaces";
        QTest::newRow("Cyrillic") << "Курс Excel (учебный)";
        // Put raw into an address, # would end the path after "a", and %20 would be read as a
        // space.
        QTest::newRow("URL escapes") << "a#b?c&d=e%20f%zz;g'h";
        QTest::newRow("plus, brackets, tilde") << "+100 [x] {y} ~z @w";
        QTest::newRow("dots") << "course..d.";
    }

    // Through the real main window, with another folder holding a decoy as the current
    // directory.
    void courseRoot()
    {
        QFETCH(QString, folder);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString root = temp.path() + QLatin1Char('/') + folder;
        // N57 opens /teoria/6/6.5.html, so the three pages share this relative path and differ
        // only in title.
        QVERIFY(writePage(root + "/teoria/6/6.5.html", "intended page"));
        // Files where a wrongly built address could land instead.
        QVERIFY(writePage(temp.path() + "/teoria/6/6.5.html", "wrong page"));
        QTemporaryDir current;
        QVERIFY(writePage(current.path() + "/teoria/6/6.5.html", "current directory"));

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(current.path()));
        CourseWindow courseWindow(root);
        QCOMPARE(courseWindow.courseRoot(), root);
        QVERIFY(WindowTest::showWindow(&courseWindow));
        WindowTest::control<QAction>(&courseWindow, "N57")->trigger();
        QDir::setCurrent(previous);
        auto *pane = WindowTest::control<QWebEngineView>(&courseWindow, "WebBrowser1");
        QVERIFY(pane);
        QSignalSpy loaded(pane, &QWebEngineView::loadFinished);
        // Waiting runs the event loop until one load has finished; the flag checked next is false
        // for a failed load.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kLoadTimeout);
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(pane->title(), QStringLiteral("intended page"));
    }
};

QTEST_MAIN(TestPageAddress)
#include "tst_pageaddress.moc"
