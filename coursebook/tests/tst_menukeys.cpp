#include "menukeys.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>

using WindowTest::control;

namespace {

// A style like some desktops choose: the menu bar does not follow the Alt key.
class StyleWithoutAltKeys : public QProxyStyle
{
public:
    StyleWithoutAltKeys() : QProxyStyle(QStringLiteral("fusion")) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A main window like the course window: a menu bar of two menus without accelerator letters,
// and an edit that holds the focus until the menu takes it. The bar has its MenuKeys as the
// course window's has, in the style the test runs under.
struct MenuWindow
{
    MenuWindow()
    {
        QFETCH_GLOBAL(bool, altKeysOff);
        if (altKeysOff)
            window.menuBar()->setStyle(&styleWithoutAltKeys);
        window.setObjectName(QStringLiteral("Form1"));
        auto *edit = new QLineEdit(&window);
        edit->setObjectName(QStringLiteral("Edit1"));
        window.setCentralWidget(edit);
        window.menuBar()->setObjectName(QStringLiteral("MainMenu1"));
        const char *const items[][3] = {{"First", "One", "Two"}, {"Second", "Three", "Four"}};
        for (const auto &row : items) {
            QMenu *menu = window.menuBar()->addMenu(QString::fromLatin1(row[0]));
            menu->setObjectName(QString::fromLatin1(row[0]));
            for (const char *item : {row[1], row[2]})
                menu->addAction(QString::fromLatin1(item))
                    ->setObjectName(QString::fromLatin1(item));
        }
        new MenuKeys(window.menuBar());
    }

    QMenuBar *bar() const { return window.menuBar(); }
    QLineEdit *edit() const { return control<QLineEdit>(&window, "Edit1"); }
    // The object name of the bar's highlighted menu; empty when none is.
    QString activeMenu() const
    {
        const QAction *action = bar()->activeAction();
        return action && action->menu() ? action->menu()->objectName() : QString();
    }

    bool show()
    {
        if (!WindowTest::showWindow(&window))
            return false;
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        edit()->setFocus();
        return QApplication::focusWidget() == edit();
    }

    // Plays the steps as the user would: "F10", "Alt+X" and the like press and release a key
    // with its modifiers; "press Alt" and "release Alt" do half of that; "click" clicks the edit.
    // Keys go where the platform would send them: to an open menu, or else the focus.
    void play(const QStringList &steps)
    {
        for (const QString &step : steps) {
            if (step == QLatin1String("click")) {
                QTest::mouseClick(edit(), Qt::LeftButton);
                continue;
            }
            QWidget *target = QApplication::activePopupWidget();
            if (!target)
                target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
            const QKeySequence keys = QKeySequence::fromString(step.section(QLatin1Char(' '), -1));
            QVERIFY2(keys.count() == 1, qPrintable(step));
            const QKeyCombination combination = keys[0];
            const Qt::Key key = combination.key();
            const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
            if (step.startsWith(QLatin1String("press ")))
                QTest::keyPress(target, key, modifiers);
            else if (step.startsWith(QLatin1String("release ")))
                QTest::keyRelease(target, key, modifiers);
            else
                QTest::keyClick(target, key, modifiers);
        }
    }

    // Made before the window and so gone after it.
    StyleWithoutAltKeys styleWithoutAltKeys;
    QMainWindow window;
};

} // namespace

class TestMenuKeys : public QObject
{
    Q_OBJECT
private slots:
    // Every case runs in the application's own style, and in one that keeps the bar away from the
    // Alt key.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("altKeysOff");
        QTest::newRow("fusion") << false;
        QTest::newRow("Alt keys off") << true;
    }

    // Which keys put the focus on the bar, with its first menu highlighted but not open.
    void entering_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("enters");
        QTest::newRow("F10") << QStringList{"F10"} << true;
        QTest::newRow("lone Alt") << QStringList{"Alt"} << true;
        QTest::newRow("Alt+X") << QStringList{"Alt+X"} << false;
        QTest::newRow("Alt with a click between")
            << QStringList{"press Alt", "click", "release Alt"} << false;
        QTest::newRow("Shift+F10") << QStringList{"Shift+F10"} << false;
        QTest::newRow("Ctrl+F10") << QStringList{"Ctrl+F10"} << false;
    }
    void entering()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, enters);
        MenuWindow w;
        QVERIFY(w.show());
        w.play(steps);
        QCOMPARE(w.activeMenu(), enters ? QStringLiteral("First") : QString());
        QCOMPARE(QApplication::focusWidget(), enters ? static_cast<QWidget *>(w.bar()) : w.edit());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // The menu the keyboard has reached is drawn lit, the others as before.
    void keyboardPlaceIsShown()
    {
        MenuWindow w;
        QVERIFY(w.show());
        const QList<QAction *> menus = w.bar()->actions();
        const auto look = [&](int k) {
            return w.bar()->grab(w.bar()->actionGeometry(menus.at(k))).toImage();
        };
        const QImage first = look(0);
        const QImage second = look(1);
        w.play({"F10"});
        QVERIFY(look(0) != first);
        QCOMPARE(look(1), second);
        w.play({"Right"});
        QCOMPARE(look(0), first);
        QVERIFY(look(1) != second);
        w.play({"Esc"});
        QCOMPARE(look(1), second);
    }

    // Once on the bar, the arrows walk the menus and Enter chooses an item.
    void choosing_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("highlighted");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Right") << QStringList{"Right"} << "Second"
                               << "";
        QTest::newRow("Left wraps round") << QStringList{"Left"} << "Second"
                                          << "";
        QTest::newRow("Right twice wraps round") << QStringList{"Right", "Right"} << "First"
                                                 << "";
        QTest::newRow("Down opens, Enter chooses") << QStringList{"Down", "Enter"} << ""
                                                   << "One";
        QTest::newRow("Enter opens") << QStringList{"Enter", "Down", "Enter"} << ""
                                     << "Two";
        QTest::newRow("second menu") << QStringList{"Right", "Down", "Enter"} << ""
                                     << "Three";
        QTest::newRow("second menu's last item")
            << QStringList{"Right", "Down", "Down", "Enter"} << ""
            << "Four";
        QTest::newRow("Right in an open menu") << QStringList{"Down", "Right", "Enter"} << ""
                                               << "Three";
    }
    void choosing()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, highlighted);
        QFETCH(QString, chosen);
        MenuWindow w;
        QVERIFY(w.show());
        QSignalSpy triggered(w.bar(), &QMenuBar::triggered);
        w.play(QStringList{"F10"} + steps);
        QCOMPARE(w.activeMenu(), highlighted);
        QStringList chosenItems;
        for (const QList<QVariant> &signal : triggered)
            chosenItems << signal.at(0).value<QAction *>()->objectName();
        QCOMPARE(chosenItems, chosen.isEmpty() ? QStringList() : QStringList{chosen});
        if (!chosen.isEmpty()) {
            // Choosing an item leaves the menu and gives the focus back.
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
            QCOMPARE(QApplication::focusWidget(), w.edit());
        }
    }

    // An item of the bar itself, with no menu (like "ВЫХОД" or a page item), chosen with Enter:
    // the bar is left as after any other choice, so that F10 reaches it again at once, also in
    // a window where no control takes the focus (the course window's picture).
    void plainItemOfTheBar_data()
    {
        QTest::addColumn<bool>("focusInWindow");
        QTest::newRow("an edit had the focus") << true;
        QTest::newRow("nothing had the focus") << false;
    }
    void plainItemOfTheBar()
    {
        QFETCH(bool, focusInWindow);
        MenuWindow w;
        QAction *plain = w.bar()->addAction(QStringLiteral("Plain"));
        plain->setObjectName(QStringLiteral("Plain"));
        QVERIFY(w.show());
        if (!focusInWindow) {
            w.edit()->setFocusPolicy(Qt::NoFocus);
            w.edit()->clearFocus();
        }
        QSignalSpy triggered(plain, &QAction::triggered);
        for (int round = 0; round < 2; ++round) {
            w.play({"F10"});
            QCOMPARE(w.activeMenu(), QStringLiteral("First"));
            w.play({"Left", "Enter"});
            QCOMPARE(triggered.count(), round + 1);
            QCOMPARE(w.bar()->activeAction(), nullptr);
        }
        if (focusInWindow)
            QCOMPARE(QApplication::focusWidget(), w.edit());
    }

    // Every way off the bar closes what is open and gives the focus back to the edit.
    void leaving_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("Esc") << QStringList{"F10", "Esc"};
        QTest::newRow("Esc after walking") << QStringList{"F10", "Right", "Esc"};
        QTest::newRow("Esc twice from an open menu") << QStringList{"F10", "Down", "Esc", "Esc"};
        QTest::newRow("F10 again") << QStringList{"F10", "F10"};
        QTest::newRow("Alt again") << QStringList{"Alt", "Alt"};
        QTest::newRow("F10, then Alt") << QStringList{"F10", "Alt"};
    }
    void leaving()
    {
        QFETCH(QStringList, steps);
        MenuWindow w;
        QVERIFY(w.show());
        w.play(steps);
        QCOMPARE(w.activeMenu(), QString());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(QApplication::focusWidget(), w.edit());
        // And the way back in still works.
        w.play({"F10"});
        QCOMPARE(w.activeMenu(), QStringLiteral("First"));
    }

    // Esc on an open menu closes only the menu: the bar keeps its highlight and the focus.
    void escapeClosesMenuFirst()
    {
        MenuWindow w;
        QVERIFY(w.show());
        w.play({"F10", "Right", "Down"});
        QVERIFY(QApplication::activePopupWidget());
        w.play({"Esc"});
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(w.activeMenu(), QStringLiteral("Second"));
        QCOMPARE(QApplication::focusWidget(), w.bar());
    }

    // Each window's F10 reaches its own bar only: here the window made first, its filter the
    // last to see the key.
    void twoWindows()
    {
        MenuWindow w;
        MenuWindow other;
        QVERIFY(other.show());
        QVERIFY(w.show());
        w.play({"F10"});
        QCOMPARE(w.activeMenu(), QStringLiteral("First"));
        QCOMPARE(QApplication::focusWidget(), w.bar());
        QCOMPARE(other.activeMenu(), QString());
    }
};

QTEST_MAIN(TestMenuKeys)
#include "tst_menukeys.moc"
