/*
 * Checks that the title window can be used without a mouse: its picture holds the focus, tells a
 * screen reader what it does, and opens the course on the right keys. Each test shows and
 * activates the window first, since focusWidget() gives the picture only while its window is
 * active.
 */
#include "accessibletree.h"
#include "titlewindow.h"
#include "windowtest.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace AccessibleTree;
using namespace WindowTest;

class TestTitleAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void pictureIsNamedAndFocused()
    {
        TitleWindow title;
        QVERIFY(showWindow(&title));
        title.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&title));
        auto picture = control<QLabel>(&title, QStringLiteral("Image1"));
        QCOMPARE(QApplication::focusWidget(), picture);

        const QList<Node> nodes = walk(&title);
        const Node *node = find(nodes, QStringLiteral("Image1"));
        QVERIFY(node);
        QCOMPARE(node->name, QStringLiteral("Открыть курс"));
        QVERIFY(hasCyrillic(node->description));
        QVERIFY(node->state.focused);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("opens");

        const Qt::KeyboardModifiers none;
        QTest::newRow("Enter") << int(Qt::Key_Return) << none << true;
        // Keypad Enter arrives with KeypadModifier set, which the window masks out before it asks
        // for plain keys; Ctrl survives the mask, so Ctrl+Enter opens nothing.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        QTest::newRow("space bar") << int(Qt::Key_Space) << none << true;
        QTest::newRow("a letter") << int(Qt::Key_A) << none << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << false;
        QTest::newRow("Ctrl+Enter")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    }

    // Enter and the space bar open the course as a click on the picture does.
    void keys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, opens);

        TitleWindow title;
        // Attached before the key is sent, as openCourse() emits courseRequested() while the key
        // is being handled.
        QSignalSpy requested(&title, &TitleWindow::courseRequested);
        QVERIFY(showWindow(&title));
        title.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&title));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QCOMPARE(requested.count(), opens ? 1 : 0);
        // openCourse() hides the window after emitting, so an opened course leaves it invisible; a
        // key that opens nothing, Escape included, leaves it on screen.
        QCOMPARE(title.isVisible(), !opens);
    }
};

QTEST_MAIN(TestTitleAccessibility)
#include "tst_titleaccessibility.moc"
