/*
 * Works the real task window by keys and checks what it tells assistive technology: names,
 * descriptions, events and contrast. Before each test a new window is shown and made active, and
 * afterwards it is destroyed. Keys go to whichever widget has the focus at that moment, so the
 * steps depend on order: texts are typed from the grid, Tab leads past the instruction to the
 * button, and Shift+Tab must bring the focus back before typing goes on. Results are read from the
 * accessibility tree or from the grid's model.
 */
#include "accessibletree.h"
#include "contrast.h"
#include "sheet.h"
#include "tasktexts.h"
#include "taskwindow.h"
#include "windowtest.h"
#include "worksheetgrid.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace AccessibleTree;
using namespace TaskTexts;
using namespace WindowTest;

namespace {

// Asked anew for each key, since a key may move the focus. It is null while no window of the
// program is active, hence showActive below.
QWidget *focus()
{
    return QApplication::focusWidget();
}

WorksheetGrid *gridOf(const QWidget *window)
{
    return control<WorksheetGrid>(window, QStringLiteral("StringGrid1"));
}

// Moves to the cell by the arrows from A1 and types the text and Enter, key by key.
void typeInto(const QWidget *window, int column, int row, const QString &text)
{
    // Ctrl+Home makes the start known wherever the current cell was, so the counts of arrows are
    // simply the column and row, both from zero.
    QTest::keyClick(gridOf(window), Qt::Key_Home, Qt::ControlModifier);
    for (int k = 0; k < column; ++k)
        QTest::keyClick(focus(), Qt::Key_Right);
    for (int k = 0; k < row; ++k)
        QTest::keyClick(focus(), Qt::Key_Down);
    // The first character may move the focus from the grid to an editor, so the rest must look for
    // it again.
    for (const QChar ch : text)
        typeText(focus(), QString(ch));
    // Enter stores the text and leaves the current cell where it is; the tests that press arrows
    // next count on that.
    QTest::keyClick(focus(), Qt::Key_Return);
    // Lets queued updates finish, so that the next step meets a settled window.
    QCoreApplication::processEvents();
}

// Every cell's text and look, to compare two windows by.
QStringList snapshot(const QWidget *window)
{
    QStringList cells;
    const WorksheetGrid *grid = gridOf(window);
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const QModelIndex item = grid->model()->index(row, column);
            const QFont font = item.data(Qt::FontRole).value<QFont>();
            // For example, a bold 5 in B1 gives "1,0=5 100": column and row from zero, the text,
            // then one digit each for bold, italic and underline. A look not listed here goes
            // unnoticed when windows are compared.
            cells << QStringLiteral("%1,%2=%3 %4%5%6")
                         .arg(column)
                         .arg(row)
                         .arg(item.data().toString())
                         .arg(font.bold())
                         .arg(font.italic())
                         .arg(font.underline());
        }
    }
    return cells;
}

// The task-2 description: every hot spot is at work there.
std::unique_ptr<TaskWindow> describedTask()
{
    QString error;
    const auto description = TaskDescription::load(QStringLiteral(TASKS_DIR "/2/task.ini"), &error);
    // The error text is dropped and null returned, so the caller has to check the pointer before
    // using the window.
    if (!description)
        return nullptr;
    return std::make_unique<TaskWindow>(*description);
}

bool showActive(QWidget *window)
{
    if (!showWindow(window))
        return false;
    // Being shown is not enough: QApplication has a focus widget just while one of its windows is
    // active, and the system may take a moment to activate it.
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class TestTaskAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<TaskWindow> m_form;

    WorksheetGrid *grid() const { return gridOf(m_form.get()); }
    QString instruction() const { return textOf(m_form.get(), QStringLiteral("Memo1")); }
    void enter(const QString &entry)
    {
        // The first "=" parts the cell from its text, so the text may hold more of them.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString cell = entry.left(eq);
        // "B4=1000" gives column 'B'-'A' = 1, row 4-1 = 3 and the text 1000. One letter is enough
        // for the sheet's columns, A to N.
        typeInto(m_form.get(), cell.at(0).unicode() - u'A', cell.mid(1).toInt() - 1,
                 entry.mid(eq + 1));
    }
    // "Далее" by the keys: Tab past the instruction to it, the space bar, Shift+Tab back.
    void pressNext()
    {
        // The focus must be in the grid at the start: the first Tab goes to the instruction and
        // the second to the button.
        QTest::keyClick(focus(), Qt::Key_Tab);
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus()->objectName(), QStringLiteral("Button1"));
        QTest::keyClick(focus(), Qt::Key_Space);
        QCoreApplication::processEvents();
    }
    // The way back from the button, where pressNext leaves the focus. Started anywhere else, the
    // two steps would end on another control and the check would fail.
    void backToGrid()
    {
        QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), grid());
    }
    static QStringList specialities()
    {
        QStringList list;
        for (int k = 1; k <= 10; ++k)
            list << QStringLiteral("A%1=спец %1").arg(k);
        return list;
    }
    // B1=1000, B2=2000 and so on to B10=10000: different amounts, so a mix-up of rows would show.
    static QStringList fees()
    {
        QStringList list;
        for (int k = 1; k <= 10; ++k)
            list << QStringLiteral("B%1=%2").arg(k).arg(1000 * k);
        return list;
    }

private slots:
    // QtTest calls this before each test and each row of a table. If it fails, the test itself is
    // not run, so tests may take an active window for granted.
    void init()
    {
        m_form = std::make_unique<TaskWindow>();
        QVERIFY(showActive(m_form.get()));
    }
    // Runs after a failed test too, so its window cannot stay behind and hold the focus the next
    // one needs.
    void cleanup() { m_form.reset(); }

    void names_data()
    {
        // Controls are found by object name, and the numbers in those names do not follow the
        // toolbar's order or tell what a button does, so each is paired here with the name it must
        // say.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");

        QTest::newRow("AutoSum") << "SpeedButton2"
                                 << "Автосумма";
        QTest::newRow("bold") << "SpeedButton4"
                              << "Полужирный";
        QTest::newRow("italic") << "SpeedButton3"
                                << "Курсив";
        QTest::newRow("underline") << "SpeedButton1"
                                   << "Подчёркнутый";
        QTest::newRow("currency") << "SpeedButton5"
                                  << "Денежный формат";
        QTest::newRow("percent") << "SpeedButton6"
                                 << "Процентный формат";
        QTest::newRow("instruction") << "Memo1"
                                     << "Задание";
        QTest::newRow("next") << "Button1"
                              << "Далее";
        QTest::newRow("grid") << "StringGrid1"
                              << "Рабочий лист";
    }

    void names()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);

        const QList<Node> nodes = walk(m_form.get());
        const Node *node = find(nodes, control);
        // Checked before it is read: find gives null when no control has that name.
        QVERIFY2(node, qPrintable(control));
        QCOMPARE(node->name, name);
        // Goes through the whole window on each row, so a control added later without a Russian
        // name fails even if nobody adds it to the table.
        for (const Node &any : nodes) {
            if (isUsedControl(any))
                QVERIFY2(hasCyrillic(any.name), qPrintable(any.object->objectName()));
        }
        // The instruction has to be found both as the memo's text and as its description.
        const Node *memo = find(nodes, QStringLiteral("Memo1"));
        QCOMPARE(memo->text, instruction1());
        QCOMPARE(memo->description, instruction1());
    }

    // A cell is read by its address and what it shows, an empty one by its address alone; the
    // grid tells the current address.
    void cellsSayAddressAndValue()
    {
        enter(QStringLiteral("B4=1000"));
        // A2 is entered last on purpose: it is the current cell from which the arrows at the end
        // start.
        enter(QStringLiteral("A2=спец"));
        QStringList cells;
        for (const Node &node : walk(m_form.get())) {
            if (node.role == QAccessible::Cell)
                cells << node.name;
        }
        QCOMPARE(cells.size(), Sheet::kColumns * Sheet::kRows);
        QVERIFY(cells.contains(QStringLiteral("A2 спец")));
        QVERIFY(cells.contains(QStringLiteral("B4 1000")));
        for (const QString &empty : {QStringLiteral("A1"), QStringLiteral("B3"),
                                     QStringLiteral("N18"), QStringLiteral("C4")})
            QVERIFY2(cells.contains(empty), qPrintable(empty));
        // Either the address alone or the address, one space and some text: "A1" and "B4 1000"
        // fit, while "A19", "O1" or "A1 " with nothing after the space do not.
        const QRegularExpression named(QStringLiteral("^[A-N]([1-9]|1[0-8])( .+)?$"));
        for (const QString &name : cells)
            QVERIFY2(named.match(name).hasMatch(), qPrintable(name));
        // The count stays the same without duplicates, so no two cells are read out alike.
        cells.removeDuplicates();
        QCOMPARE(cells.size(), Sheet::kColumns * Sheet::kRows);

        // From A2 one step right is B2 and one down is B3, the address the grid must then give as
        // its description.
        QTest::keyClick(grid(), Qt::Key_Right);
        QTest::keyClick(grid(), Qt::Key_Down);
        const QList<Node> after = walk(m_form.get());
        QCOMPARE(find(after, QStringLiteral("StringGrid1"))->description, QStringLiteral("B3"));
    }

    void shortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("instruction");
        QTest::addColumn<bool>("currencyEnabled");
        QTest::addColumn<QStringList>("expected");

        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        const QStringList pair{QStringLiteral("A1=Экономика"), QStringLiteral("B1=1000")};
        // Shift+4 may reach the program as the digit or as the character it makes, depending on
        // the keyboard layout, so both forms have a row. The amounts alone are enough for the
        // final step.
        QTest::newRow("Ctrl+Shift+4")
            << int(Qt::Key_4) << ctrlShift << fees() << kFinal << false << withSuffix(fees());
        QTest::newRow("Ctrl+Shift+$")
            << int(Qt::Key_Dollar) << ctrlShift << fees() << kFinal << false << withSuffix(fees());
        // Some layouts have the dollar sign on a key of its own, so it must work without Shift.
        QTest::newRow("Ctrl+$") << int(Qt::Key_Dollar) << ctrl << fees() << kFinal << false
                                << withSuffix(fees());
        // Taking nine entries leaves B10 empty: the instruction stays, the button stays enabled
        // and the cells keep their texts.
        QTest::newRow("Ctrl+Shift+4, B10 empty") << int(Qt::Key_4) << ctrlShift << fees().mid(0, 9)
                                                 << instruction1() << true << fees().mid(0, 9);
        // Percent gives the suffix to the speciality in A1 as well as to the amount, and the step
        // does not change.
        QTest::newRow("Ctrl+Shift+5")
            << int(Qt::Key_5) << ctrlShift << pair << instruction1() << true << withSuffix(pair);
        QTest::newRow("Ctrl+Shift+%") << int(Qt::Key_Percent) << ctrlShift << pair << instruction1()
                                      << true << withSuffix(pair);
        QTest::newRow("Ctrl+%") << int(Qt::Key_Percent) << ctrl << pair << instruction1() << true
                                << withSuffix(pair);
        // Greyed in the classic exercise, so their keys do nothing either.
        QTest::newRow("Alt+=") << int(Qt::Key_Equal) << Qt::KeyboardModifiers(Qt::AltModifier)
                               << pair << instruction1() << true << pair;
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << ctrl << pair << instruction1() << true << pair;
        // Without Shift the digit must do nothing, which keeps the shortcut from being taken too
        // loosely.
        QTest::newRow("Ctrl+4 is no shortcut")
            << int(Qt::Key_4) << ctrl << pair << instruction1() << true << pair;
    }

    void shortcuts()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, cells);
        QFETCH(QString, instruction);
        QFETCH(bool, currencyEnabled);
        QFETCH(QStringList, expected);

        for (const QString &entry : cells)
            enter(entry);
        // The key is pressed inside the helper because a message box may open and wait for an
        // answer before the press returns.
        const MessageBoxes boxes = answerMessageBoxes(
            [key, modifiers] { QTest::keyClick(focus(), Qt::Key(key), modifiers); });
        // The number of boxes is not compared here, as the rows differ in whether one appears.
        Q_UNUSED(boxes);
        // The fetched variable hides the method of the same name, so "this" is needed to reach the
        // window's text.
        QCOMPARE(this->instruction(), instruction);
        // The window's focus stays in the grid, a message box or not.
        QCOMPARE(m_form->focusWidget(), grid());
        QCOMPARE(control<QToolButton>(m_form.get(), QStringLiteral("SpeedButton5"))->isEnabled(),
                 currencyEnabled);
        // The shown cells are put back into entry form so that they compare directly with the
        // table. Just the cells named in the row are read.
        QStringList shown;
        for (const QString &entry : expected) {
            const QString cell = entry.section(QLatin1Char('='), 0, 0);
            // The model takes the row first: "B10" gives row 10-1 = 9 and column 'B'-'A' = 1.
            const QModelIndex item =
                grid()->model()->index(cell.mid(1).toInt() - 1, cell.at(0).unicode() - u'A');
            shown << cell + QLatin1Char('=') + item.data().toString();
        }
        QCOMPARE(shown, expected);
        QCOMPARE(m_form->focusWidget(), grid());
    }

    // In a described task each key does what a click on its hot spot does, cell for cell.
    void keysDoAsClicks_data()
    {
        QTest::addColumn<QString>("hotSpot");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // Where the press comes: the empty cell under the numbers, or the numbers selected.
        QTest::addColumn<bool>("below");

        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        // AutoSum is tried from the empty cell under the numbers; the formatting keys below act on
        // the numbers selected.
        QTest::newRow("AutoSum") << "SpeedButton2" << int(Qt::Key_Equal)
                                 << Qt::KeyboardModifiers(Qt::AltModifier) << true;
        QTest::newRow("bold") << "SpeedButton4" << int(Qt::Key_B) << ctrl << false;
        QTest::newRow("italic") << "SpeedButton3" << int(Qt::Key_I) << ctrl << false;
        QTest::newRow("underline") << "SpeedButton1" << int(Qt::Key_U) << ctrl << false;
        QTest::newRow("currency") << "SpeedButton5" << int(Qt::Key_4) << ctrlShift << false;
        QTest::newRow("percent") << "SpeedButton6" << int(Qt::Key_5) << ctrlShift << false;
    }

    void keysDoAsClicks()
    {
        QFETCH(QString, hotSpot);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, below);

        // The window made by init is not used here and goes first, leaving the focus to the two
        // windows made below.
        m_form.reset();
        QStringList before;
        QStringList results;
        // The click comes first and the key second, each in a new window with the same numbers, so
        // results holds the click at 0 and the key at 1.
        for (const bool byKey : {false, true}) {
            const std::unique_ptr<TaskWindow> window = describedTask();
            QVERIFY(window);
            QVERIFY(showActive(window.get()));
            QTest::qWait(300); // the formula engine readies itself after the first paint
            typeInto(window.get(), 1, 0, QStringLiteral("5"));
            typeInto(window.get(), 1, 1, QStringLiteral("4"));
            typeInto(window.get(), 1, 2, QStringLiteral("3"));
            if (below) {
                // Enter left the current cell at B3, so one step down is the empty B4.
                QTest::keyClick(focus(), Qt::Key_Down);
            } else {
                // Two steps up with Shift stretch the selection from B3 to B1, over all three
                // numbers.
                QTest::keyClick(focus(), Qt::Key_Up, Qt::ShiftModifier);
                QTest::keyClick(focus(), Qt::Key_Up, Qt::ShiftModifier);
            }
            // Taken after the cells are chosen and before the press, so a difference can come from
            // the press alone.
            before = snapshot(window.get());
            if (byKey)
                QTest::keyClick(focus(), Qt::Key(key), modifiers);
            else
                control<QToolButton>(window.get(), hotSpot)->click();
            QCoreApplication::processEvents();
            // A click must give the focus back to the grid as well, or the next key would go to
            // the button.
            QCOMPARE(focus(), gridOf(window.get()));
            results << snapshot(window.get()).join(QLatin1Char('|'));
        }
        // Two presses that both did nothing would be equal too; this makes sure the click changed
        // something before the key is compared with it.
        QVERIFY(results.at(0) != before.join(QLatin1Char('|')));
        QCOMPARE(results.at(1), results.at(0));
    }

    void instructionChangeIsTold()
    {
        // Without a bridge the events cannot be counted on, so the test is skipped and not failed.
        if (!bridgeActive())
            QSKIP("no accessibility bridge here; the test tst_taskaccessibility_bus runs this");
        // Made before the typing starts, so that it is already listening when the instruction
        // changes.
        Recorder recorder;
        for (const QString &entry : specialities())
            enter(entry);
        pressNext();
        QCOMPARE(instruction(), instruction2());
        QWidget *memo = control(m_form.get(), QStringLiteral("Memo1"));
        // The instruction is both the memo's description and its value, so a change has to be told
        // twice: a screen reader may follow either.
        QVERIFY(Recorder::has(QAccessible::DescriptionChanged, memo,
                              [](const QString &s) { return s == instruction2(); }));
        QVERIFY(Recorder::has(QAccessible::ValueChanged, memo,
                              [](const QString &s) { return s == instruction2(); }));
    }

    // Task 1 from the first key to the last: typing, Enter, the arrows, Tab and the space bar
    // for "Далее", Ctrl+Shift+4 for the currency format.
    // Every text of the task window stands out from what is behind it by 4.5:1 at least, the
    // selected cells included.
    void contrast()
    {
        // The list names the texts that fall below the ratio, so a failure prints which ones they
        // are.
        const QStringList low = Contrast::below(m_form.get());
        QVERIFY2(low.isEmpty(), qPrintable(low.join(QStringLiteral("; "))));
    }

    void taskOneByKeyboard()
    {
        // The focus is in the grid as soon as the window opens; no click is needed before typing.
        QCOMPARE(focus(), grid());
        for (const QString &entry : specialities())
            enter(entry);
        // A complete list must lead on without a message box. The helper still wraps the press, so
        // an unexpected box is answered and counted and does not hang the test.
        MessageBoxes boxes = answerMessageBoxes([this] { pressNext(); });
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(instruction(), instruction2());
        // The button still has the focus after the press, and texts typed there would never reach
        // the cells.
        backToGrid();

        for (const QString &entry : fees())
            enter(entry);
        QTest::keyClick(focus(), Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(instruction(), kFinal);
        // Row 0 and row 9 of column 1 are B1 and B10, the two ends of the formatted cells: 1000*1
        // and 1000*10, without a separator between the thousands.
        QCOMPARE(grid()->model()->index(0, 1).data().toString(), QStringLiteral("1000,00  тенге"));
        QCOMPARE(grid()->model()->index(9, 1).data().toString(), QStringLiteral("10000,00  тенге"));

        // The focus has stayed in the grid after the shortcut, as pressNext requires. At the final
        // step the button ends the task.
        boxes = answerMessageBoxes([this] { pressNext(); });
        QCOMPARE(boxes.count(), 0);
        // The window closes but the object lives on in m_form until cleanup, so it can still be
        // asked.
        QVERIFY(!m_form->isVisible());
    }
};

// Widgets, focus and fonts need a full QApplication, which the guiless main used by tests without
// windows does not create.
QTEST_MAIN(TestTaskAccessibility)
#include "tst_taskaccessibility.moc"
