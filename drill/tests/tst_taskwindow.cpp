/*
 * Checks the window that TaskWindow builds when it is given no description, from its fixed layout
 * to the press that ends the program. A fresh window is shown and activated before each test and
 * data row and destroyed afterwards, so no cell or step carries over. The helpers find controls by
 * object name, move about the grid from A1 with the arrows and type into whatever has the focus.
 * Presses that may bring up a message run inside answerMessageBoxes(), which hands back the boxes
 * for comparison.
 */
#include "cellnames.h"
#include "tasktexts.h"
#include "taskwindow.h"
#include "windowtest.h"
#include "worksheetgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace TaskTexts;
using namespace WindowTest;

namespace {

// This test's executable is named so that its message boxes carry the task program's title.
const QString kTitle = QStringLiteral("Drill");

} // namespace

class TestTaskWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TaskWindow> m_form;

    // Looked up on each call, because init() replaces the window before every row.
    WorksheetGrid *grid() const
    {
        return control<WorksheetGrid>(m_form.get(), QStringLiteral("StringGrid1"));
    }
    // Uses the common base class, since Button1 is a push button and the toolbar's hot spots are
    // tool buttons.
    QAbstractButton *button(const QString &name) const
    {
        return control<QAbstractButton>(m_form.get(), name);
    }
    // What a cell shows.
    QString cell(int row, int column) const
    {
        return grid()->model()->index(row, column).data().toString();
    }
    QString instruction() const { return textOf(m_form.get(), QStringLiteral("Memo1")); }
    // Asked for again before each key: while a cell is open this is its line edit, otherwise the
    // grid or another control.
    QWidget *focus() const { return m_form->focusWidget(); }
    // A control of the window, waited for: the hidden ones come once the window is on screen.
    template <class Widget = QWidget> Widget *madeControl(const QString &name) const
    {
        // qWaitFor() runs the event loop while it repeats this lookup, which gives the window the
        // chance to make the control. After a timeout the result is null, so callers check it
        // before use.
        const auto made = [&] { return control<Widget>(m_form.get(), name) != nullptr; };
        return QTest::qWaitFor(made) ? control<Widget>(m_form.get(), name) : nullptr;
    }

    // Moves the current cell with the keys, from A1 on.
    void goTo(int column, int row)
    {
        // Ctrl+Home first, so that the count of arrows does not depend on the cell current before.
        // The arguments are column, then row, the other way round from cell().
        QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier);
        for (int k = 0; k < column; ++k)
            QTest::keyClick(grid(), Qt::Key_Right);
        for (int k = 0; k < row; ++k)
            QTest::keyClick(grid(), Qt::Key_Down);
    }

    // Types "B10=1000" into its cell as a student does: there by the arrows, the text, Enter.
    void enter(const QString &entry, bool finish = true)
    {
        // The first "=" ends the name. "B10=1000" gives column 1, row 9, so goTo() presses Right
        // once and Down nine times.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const CellName cell = cellName(entry.left(eq));
        goTo(cell.column, cell.row);
        for (const QChar ch : entry.mid(eq + 1))
            typeText(focus(), QString(ch));
        // With finish false the editor stays open with the text in it, for the rows that press a
        // button in the middle of an entry.
        if (finish) {
            QTest::keyClick(focus(), Qt::Key_Return);
            QCoreApplication::processEvents();
        }
    }

    void press(const QString &name)
    {
        QTest::mouseClick(button(name), Qt::LeftButton);
        // Lets work queued by the click finish, so that callers can compare the window right after
        // the press.
        QCoreApplication::processEvents();
    }

    // Typed as a push button, so that it can be compared with the focus widget and sent keys of
    // its own.
    QPushButton *next() const
    {
        return control<QPushButton>(m_form.get(), QStringLiteral("Button1"));
    }

private slots:
    void init()
    {
        m_form = std::make_unique<TaskWindow>();
        QVERIFY(showWindow(m_form.get()));
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

    void cleanup() { m_form.reset(); }

    // The state before any input: the first instruction, an empty sheet with A1 current, and the
    // font size list and the formula bar present but hidden.
    void startState()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Задание(Формат шрифта)"));
        QCOMPARE(m_form->size(), QSize(903, 612));
        // Equal minimum and maximum sizes mean the window cannot be resized, which the absolute
        // positions in the layout table depend on.
        QCOMPARE(m_form->minimumSize(), m_form->maximumSize());

        QCOMPARE(instruction(), instruction1());
        QVERIFY(control<QPlainTextEdit>(m_form.get(), QStringLiteral("Memo1"))->isReadOnly());

        auto combo = madeControl<QComboBox>(QStringLiteral("ComboBox1"));
        QVERIFY(combo);
        // isHidden() is true for a control that was hidden itself, so this does not depend on
        // whether its parent is on screen.
        QVERIFY(combo->isHidden());
        QCOMPARE(combo->currentText(), QStringLiteral("10"));
        QCOMPARE(combo->count(), 8);
        const auto formulaBar = madeControl<QLineEdit>(QStringLiteral("Edit1"));
        QVERIFY(formulaBar);
        QVERIFY(formulaBar->isHidden());

        QCOMPARE(focus(), grid());
        QCOMPARE(grid()->currentColumn(), 0);
        QCOMPARE(grid()->currentRow(), 0);
        // One column and one row more than there are headers: the letters go up to M and the
        // numbers up to 17, while the sheet goes on to N18.
        QCOMPARE(grid()->model()->columnCount(), 14);
        QCOMPARE(grid()->model()->rowCount(), 18);
        QCOMPARE(entriesOf(sheetOf(grid()->model())), QStringList());

        const auto image = control<QLabel>(m_form.get(), QStringLiteral("Image1"));
        // The picture is 68 pixels high and its label 89. Without scaled contents it keeps its own
        // size, as the hot spots laid over it need.
        QCOMPARE(image->pixmap().size(), QSize(903, 68));
        QVERIFY(!image->hasScaledContents());
    }

    // The program carries the toolbar picture unpacked; it must come out pixel for pixel as the
    // PNG that the same build drew.
    void toolbarPicture()
    {
        const QImage drawn(QStringLiteral(TOOLBAR_PNG));
        // Checked first, so that an unreadable file fails here and not as a difference between
        // pictures.
        QVERIFY(!drawn.isNull());
        const auto image = control<QLabel>(m_form.get(), QStringLiteral("Image1"));
        const QImage shown = image->pixmap().toImage();
        // QImage compares the formats as well as the pixels, so both sides are brought to the same
        // one first.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // Bold, italic and underline are disabled in this task. AutoSum is enabled although pressing
    // it changes nothing, as the last row of steps_data() expects.
    void speedButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("AutoSum") << "SpeedButton2" << 248 << true;
        QTest::newRow("bold") << "SpeedButton4" << 520 << false;
        QTest::newRow("italic") << "SpeedButton3" << 544 << false;
        QTest::newRow("underline") << "SpeedButton1" << 566 << false;
        QTest::newRow("currency") << "SpeedButton5" << 693 << true;
        QTest::newRow("percent") << "SpeedButton6" << 715 << true;
    }

    void speedButtons()
    {
        QFETCH(QString, name);
        QFETCH(int, left);
        QFETCH(bool, enabled);
        const auto hotSpot = control<QToolButton>(m_form.get(), name);
        QVERIFY(hotSpot);
        // The hot spots differ in their left edge alone; each is 22 pixels square and starts at 28
        // from the top.
        QCOMPARE(hotSpot->geometry(), QRect(left, 28, 22, 22));
        QCOMPARE(hotSpot->isEnabled(), enabled);
        QCOMPARE(hotSpot->focusPolicy(), Qt::NoFocus);
        QVERIFY(hotSpot->text().isEmpty());
        QVERIFY(hotSpot->icon().isNull());

        // The hot spot draws nothing of its own until it is pressed, and a disabled one not
        // even then; the focus stays in the grid.
        const QRect place = hotSpot->geometry();
        // Grabs the same piece of the form with the button there and with it hidden. Equal
        // pictures prove that the idle button adds nothing to the toolbar image below.
        const QImage idle = m_form->grab(place).toImage();
        hotSpot->hide();
        const QImage pictureAlone = m_form->grab(place).toImage();
        hotSpot->show();
        QCOMPARE(idle, pictureAlone);
        // Pressed without letting go, because the sunken look lasts only as long as the button is
        // held. The grab has to come before the release.
        QTest::mousePress(hotSpot, Qt::LeftButton);
        const QImage pressed = m_form->grab(place).toImage();
        QTest::mouseRelease(hotSpot, Qt::LeftButton);
        // Covers both cases in one comparison: an enabled button must look different while held, a
        // disabled one must not.
        QCOMPARE(pressed != idle, enabled);
        QCOMPARE(focus(), grid());
    }

    // Headers follow the grid's pitch of 65 by 25 pixels: Panel8 is the seventh letter, 66 + 6 *
    // 65 = 456, and Panel24 the tenth number, 98 + 9 * 25 = 323. Panel14 is narrower, 60 instead
    // of 65.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Image1") << "Image1" << QRect(0, 0, 903, 89) << "";
        QTest::newRow("ComboBox1") << "ComboBox1" << QRect(472, 29, 41, 21) << "";
        QTest::newRow("Edit1") << "Edit1" << QRect(168, 51, 729, 21) << "";
        QTest::newRow("Panel1") << "Panel1" << QRect(1, 73, 65, 25) << "";
        QTest::newRow("Panel2") << "Panel2" << QRect(66, 73, 65, 25) << "A";
        QTest::newRow("Panel8") << "Panel8" << QRect(456, 73, 65, 25) << "G";
        QTest::newRow("Panel13") << "Panel13" << QRect(781, 73, 65, 25) << "L";
        QTest::newRow("Panel14") << "Panel14" << QRect(846, 73, 60, 25) << "M";
        QTest::newRow("Panel15") << "Panel15" << QRect(1, 98, 65, 25) << "1";
        QTest::newRow("Panel24") << "Panel24" << QRect(1, 323, 65, 25) << "10";
        QTest::newRow("Panel31") << "Panel31" << QRect(1, 498, 65, 25) << "17";
        QTest::newRow("StringGrid1") << "StringGrid1" << QRect(64, 96, 841, 428) << "";
        QTest::newRow("Label1") << "Label1" << QRect(0, 536, 65, 16) << "Задание";
        QTest::newRow("Button1") << "Button1" << QRect(824, 528, 75, 25) << "Далее";
        QTest::newRow("Memo1") << "Memo1" << QRect(0, 552, 905, 57) << instruction1();
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        // Waits for the control, since ComboBox1 and Edit1 are hidden ones that come after the
        // window is on screen.
        const QWidget *widget = madeControl(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(textOf(m_form.get(), name), caption);
    }

    void noMoreHeaders()
    {
        QVERIFY(!control(m_form.get(), QStringLiteral("Panel32")));
        // 31 is the corner, the 13 letters A to M and the 17 numbers. The anchored pattern takes
        // in names of just "Panel" and digits.
        QCOMPARE(m_form->findChildren<QLabel *>(QRegularExpression("^Panel\\d+$")).size(), 31);
    }

    void cellsBesideHeaders_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::newRow("A1") << 0 << 0;
        QTest::newRow("B10") << 1 << 9;
        QTest::newRow("L17") << 11 << 16;
    }

    void cellsBesideHeaders()
    {
        QFETCH(int, column);
        QFETCH(int, row);
        // visualRect() is relative to the viewport, so the corner has to be mapped to the form
        // before it can be compared with the headers.
        const QRect cell = grid()->visualRect(grid()->model()->index(row, column));
        const QRect onForm(grid()->viewport()->mapTo(m_form.get(), cell.topLeft()), cell.size());
        // A cell is one pixel smaller each way than the pitch, which leaves room for the grid
        // line. B10 lies at 66 + 65 = 131 and 98 + 225 = 323.
        QCOMPARE(onForm, QRect(66 + 65 * column, 98 + 25 * row, 64, 24));
        QVERIFY(grid()->viewport()->rect().contains(cell));
        // Letters begin at Panel2 and numbers at Panel15, so B10 belongs to Panel3 and Panel24.
        const QWidget *letter = control(m_form.get(), QStringLiteral("Panel%1").arg(2 + column));
        const QWidget *number = control(m_form.get(), QStringLiteral("Panel%1").arg(15 + row));
        QCOMPARE(letter->x(), onForm.x());
        QCOMPARE(number->y(), onForm.y());
    }

    void scrollIntoView_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::newRow("M1, partly visible") << 12 << 0;
        QTest::newRow("N1, the column without a letter") << 13 << 0;
        QTest::newRow("A18, the row without a number") << 0 << 17;
        QTest::newRow("N18") << 13 << 17;
    }

    void scrollIntoView()
    {
        QFETCH(int, column);
        QFETCH(int, row);
        const QModelIndex index = grid()->model()->index(row, column);
        // The cell must not be wholly visible beforehand; otherwise the check after the move would
        // pass without any scrolling.
        QVERIFY(!grid()->viewport()->rect().contains(grid()->visualRect(index)));
        goTo(column, row);
        QCOMPARE(grid()->currentIndex(), index);
        QVERIFY(grid()->viewport()->rect().contains(grid()->visualRect(index)));
        // The headers are separate labels and stay put while the cells scroll beneath them, so
        // Panel2 and Panel15 are still at their starting places.
        QCOMPARE(control(m_form.get(), QStringLiteral("Panel2"))->pos(), QPoint(66, 73));
        QCOMPARE(control(m_form.get(), QStringLiteral("Panel15"))->pos(), QPoint(1, 98));
        QCOMPARE(grid()->geometry(), QRect(64, 96, 841, 428));
    }

    void editingKeys()
    {
        enter(QStringLiteral("A1=старое"));
        QCOMPARE(cell(0, 0), QStringLiteral("старое"));
        // Enter closes the editor without moving down: A1 is still current, unlike in many
        // spreadsheets.
        QCOMPARE(grid()->currentIndex(), grid()->model()->index(0, 0));
        QVERIFY(!grid()->isEditing());

        // Typing replaces the whole text.
        typeText(focus(), QStringLiteral("н"));
        QTest::keyClick(focus(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(cell(0, 0), QStringLiteral("н"));

        // F2 and Enter open the text with all of it selected; Enter closes it in place.
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_Return}) {
            QTest::keyClick(grid(), key);
            // The cast gives null when the key opened no editor, and the next line then stops the
            // test before the pointer is used.
            auto editor = qobject_cast<QLineEdit *>(focus());
            QVERIFY(editor);
            QCOMPARE(editor->text(), QStringLiteral("н"));
            QCOMPARE(editor->selectedText(), QStringLiteral("н"));
            // End drops the selection and puts the cursor behind the text, so "ет" is added and
            // "н" becomes "нет". Typed over the selection it would have replaced the text.
            QTest::keyClick(editor, Qt::Key_End);
            typeText(editor, QStringLiteral("ет"));
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            QVERIFY(!grid()->isEditing());
            QCOMPARE(focus(), grid());
            QCOMPARE(grid()->currentIndex(), grid()->model()->index(0, 0));
            QCOMPARE(cell(0, 0), QStringLiteral("нет"));
            // Puts "н" back through the model, so that the second key starts from the same text as
            // the first.
            grid()->model()->setData(grid()->model()->index(0, 0), QStringLiteral("н"));
        }
    }

    // From B2 one step right and two down with Shift held selects B2:C4, which must be a single
    // block, two columns wide and three rows high.
    void rangeSelection()
    {
        goTo(1, 1);
        QTest::keyClick(grid(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(grid(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(grid(), Qt::Key_Down, Qt::ShiftModifier);
        const QItemSelection ranges = grid()->selectionModel()->selection();
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges.first().left(), 1);
        QCOMPARE(ranges.first().top(), 1);
        QCOMPARE(ranges.first().width(), 2);
        QCOMPARE(ranges.first().height(), 3);
    }

    // The whole first step without the mouse: the list, Tab to "Далее", Enter.
    void tabLeavesGrid()
    {
        for (const QString &entry : columnOf(u'A', QStringLiteral("спец %1")))
            enter(entry);
        // Tab leaves the grid instead of moving to the next cell. The read-only memo is the next
        // stop, so it takes a second Tab to reach the button.
        QTest::keyClick(grid(), Qt::Key_Tab);
        QCOMPARE(focus()->objectName(), QStringLiteral("Memo1"));
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus(), next());
        // A message here would mean the list was not accepted; it is answered and counted, so the
        // test fails without hanging.
        const MessageBoxes boxes =
            answerMessageBoxes([this] { QTest::keyClick(next(), Qt::Key_Return); });
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(instruction(), instruction2());
    }

    // A row lists what is typed, whether the last entry stays open in its editor, and the controls
    // pressed by object name. The remaining columns give the state afterwards: instruction,
    // currency button, messages in order and the complete sheet.
    void steps_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("lastLeftOpen");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QString>("instruction");
        QTest::addColumn<bool>("currencyEnabled");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("expected");

        const QString next = QStringLiteral("Button1");
        const QString currency = QStringLiteral("SpeedButton5");
        const QString percent = QStringLiteral("SpeedButton6");
        const QStringList list = columnOf(u'A', QStringLiteral("спец %1"));
        QStringList a5Empty = list;
        // Index 4 is the fifth entry, A5.
        a5Empty.removeAt(4);
        QStringList space = list;
        space[2] = QStringLiteral("A3= ");
        // Ten entries again, but the tenth is in A11, so A10 stays empty and the first step is not
        // complete.
        QStringList a11 = list.mid(0, 9);
        a11 << QStringLiteral("A11=спец 10");
        const QStringList fees = amounts();
        const QStringList words = columnOf(u'B', QStringLiteral("дорого %1"));
        const QStringList b10Empty = amounts(9);
        const QStringList pair{QStringLiteral("A1=Экономика"), QStringLiteral("B1=1000")};
        // Cells in the column without a letter and the row without a number, to show that the
        // suffix reaches those as well.
        const QStringList edges{QStringLiteral("N1=n"), QStringLiteral("A18=a"),
                                QStringLiteral("N18=n18"), QStringLiteral("M17=m")};
        const QStringList none;
        const QStringList incomplete{kIncomplete};

        QTest::newRow("A complete")
            << list << false << QStringList{next} << instruction2() << true << none << list;
        QTest::newRow("A5 empty") << a5Empty << false << QStringList{next} << instruction1() << true
                                  << incomplete << a5Empty;
        // A space counts as filled; the check does not trim the text.
        QTest::newRow("A3 a lone space")
            << space << false << QStringList{next} << instruction2() << true << none << space;
        QTest::newRow("A11 not A10")
            << a11 << false << QStringList{next} << instruction1() << true << incomplete << a11;
        QTest::newRow("A11 irrelevant")
            << list + QStringList{"A11=x"} << false << QStringList{next} << instruction2() << true
            << none << list + QStringList{"A11=x"};
        // The press has to take in the text still in the editor before it checks the list, or A10
        // would count as empty.
        QTest::newRow("A10 still being edited")
            << list << true << QStringList{next} << instruction2() << true << none << list;
        QTest::newRow("instruction 2 again")
            << list << false << QStringList{next, next} << instruction2() << true << none << list;
        // With nothing at all in column B the currency press is ignored without a message. Once
        // some of the amounts are there, as in the next row, it complains.
        QTest::newRow("B all empty") << list << false << QStringList{next, currency}
                                     << instruction2() << true << none << list;
        // One amount is missing, so no cell gets the suffix, not even the nine that are filled.
        QTest::newRow("B10 empty") << list + b10Empty << false << QStringList{next, currency}
                                   << instruction2() << true << incomplete << list + b10Empty;
        QTest::newRow("B amounts") << list + fees << false << QStringList{next, currency} << kFinal
                                   << false << none << list + withSuffix(fees);
        // Words pass just as amounts do: the column must be filled, not numeric.
        QTest::newRow("B letters") << list + words << false << QStringList{next, currency} << kFinal
                                   << false << none << list + withSuffix(words);
        QTest::newRow("B10 still being edited")
            << fees << true << QStringList{currency} << kFinal << false << none << withSuffix(fees);
        // Percent needs no complete column. It puts the suffix on every filled cell, the one in A
        // as well, and leaves the instruction as it is.
        QTest::newRow("B1 still being edited, percent")
            << pair << true << QStringList{percent} << instruction1() << true << none
            << withSuffix(pair);
        // Column A is empty and "Далее" was not pressed, yet the press leads straight to the final
        // text: it looks at column B alone.
        QTest::newRow("currency in instruction 1") << fees << false << QStringList{currency}
                                                   << kFinal << false << none << withSuffix(fees);
        QTest::newRow("currency in instruction 1, B10 empty")
            << b10Empty << false << QStringList{currency} << instruction1() << true << incomplete
            << b10Empty;
        // The first press disables the button, so the second click has no effect and the suffix is
        // there once.
        QTest::newRow("currency greyed after use")
            << fees << false << QStringList{currency, currency} << kFinal << false << none
            << withSuffix(fees);
        // Percent stays enabled and does not look for a suffix already there, so two presses add
        // it twice.
        QTest::newRow("percent twice")
            << pair << false << QStringList{percent, percent} << instruction1() << true << none
            << withSuffix(withSuffix(pair));
        QTest::newRow("percent on an empty sheet")
            << none << false << QStringList{percent} << instruction1() << true << none << none;
        QTest::newRow("percent after the final step")
            << fees << false << QStringList{currency, percent} << kFinal << false << none
            << withSuffix(withSuffix(fees));
        QTest::newRow("cells beyond the headers")
            << list + edges << false << QStringList{next, percent} << instruction2() << true << none
            << withSuffix(list + edges);
        QTest::newRow("AutoSum, bold, italic, underline do nothing")
            << list + fees << false
            << QStringList{"SpeedButton2", "SpeedButton4", "SpeedButton3", "SpeedButton1"}
            << instruction1() << true << none << list + fees;
    }

    void steps()
    {
        QFETCH(QStringList, cells);
        QFETCH(bool, lastLeftOpen);
        QFETCH(QStringList, presses);
        QFETCH(QString, instruction);
        QFETCH(bool, currencyEnabled);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, expected);

        // Only the last entry can stay open: finish becomes false for it when lastLeftOpen is set
        // and is true for the others.
        for (qsizetype k = 0; k < cells.size(); ++k)
            enter(cells.at(k), !(lastLeftOpen && k == cells.size() - 1));
        // Makes sure that the editor really is open; otherwise the row would repeat the case of a
        // finished entry.
        if (lastLeftOpen)
            QVERIFY(grid()->isEditing());

        const MessageBoxes boxes = answerMessageBoxes([this, presses] {
            for (const QString &name : presses)
                press(name);
        });
        QStringList shown;
        for (const MessageBoxes::Box &box : boxes.shown) {
            shown << box.text;
            QCOMPARE(box.title, kTitle);
        }
        QCOMPARE(shown, messages);
        // The fetched value hides the member function of the same name, hence this->.
        QCOMPARE(this->instruction(), instruction);
        QCOMPARE(button(QStringLiteral("SpeedButton5"))->isEnabled(), currencyEnabled);
        QVERIFY(button(QStringLiteral("SpeedButton6"))->isEnabled());
        // Both sides go through the same helpers, so they are compared in one form. The whole
        // sheet is compared, and a cell changed by mistake fails the row too.
        QCOMPARE(entriesOf(sheetOf(grid()->model())), entriesOf(sheetOf(expected)));
        QVERIFY(m_form->isVisible());
    }

    // The suffix goes on the cells it changes, and only those are drawn again.
    void pressRepaintsChangedCells()
    {
        const QStringList list = columnOf(u'A', QStringLiteral("спец %1"));
        for (const QString &entry : list + amounts())
            enter(entry);
        // Started after the typing, whose changes would otherwise be counted with the first press.
        QSignalSpy repaint(grid()->model(), &QAbstractItemModel::dataChanged);
        // Gives the names of the cells reported since the last call and then empties the spy, so
        // each comparison below covers one press. Names reported twice stay in the list and make
        // it differ.
        const auto told = [&repaint] {
            QStringList cells;
            for (const QList<QVariant> &signal : std::as_const(repaint)) {
                const QModelIndex first = signal.at(0).toModelIndex();
                const QModelIndex last = signal.at(1).toModelIndex();
                for (int row = first.row(); row <= last.row(); ++row) {
                    for (int column = first.column(); column <= last.column(); ++column)
                        cells << QStringLiteral("%1%2").arg(QChar(u'A' + column)).arg(row + 1);
                }
            }
            repaint.clear();
            cells.sort();
            return cells;
        };
        // Sorted as text like the list above, so B10 comes before B2 on both sides.
        const auto cellsOf = [](const QStringList &entries) {
            QStringList cells;
            for (const QString &entry : entries)
                cells << entry.section(u'=', 0, 0);
            cells.sort();
            return cells;
        };

        press(QStringLiteral("Button1"));
        // "Далее" changes the instruction but no cell.
        QCOMPARE(told(), QStringList());
        press(QStringLiteral("SpeedButton5"));
        // Currency touches column B alone, whereas percent below reports both filled columns.
        QCOMPARE(told(), cellsOf(amounts()));
        press(QStringLiteral("SpeedButton6"));
        QCOMPARE(told(), cellsOf(list + amounts()));
    }

    void finalNextEndsProgram()
    {
        for (const QString &entry : columnOf(u'A', QStringLiteral("спец %1")) + amounts())
            enter(entry);
        press(QStringLiteral("Button1"));
        press(QStringLiteral("SpeedButton5"));
        QCOMPARE(instruction(), kFinal);
        QCOMPARE(cell(0, 1), QStringLiteral("1000,00  тенге"));

        // Whatever the cells hold by then: A1 emptied.
        goTo(0, 0);
        // F2 opens the cell with its text selected, so a single Backspace clears it.
        QTest::keyClick(grid(), Qt::Key_F2);
        QTest::keyClick(focus(), Qt::Key_Backspace);
        QTest::keyClick(focus(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(cell(0, 0).isEmpty());

        // The program's own event loop must end; a guard stops it should the window stay.
        const MessageBoxes boxes = answerMessageBoxes([this] {
            // If the window stays open, the loop is ended after five seconds with code 1 and the
            // comparison with 0 fails instead of the test hanging. The timer is local to the
            // lambda, so it cannot fire later.
            QTimer guard;
            guard.setSingleShot(true);
            connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
            guard.start(5000);
            // Queued, because the press has to happen once exec() is running: closing the last
            // window ends a loop that is running, not one that has yet to start.
            QTimer::singleShot(0, m_form.get(), [this] { press(QStringLiteral("Button1")); });
            QCOMPARE(QApplication::exec(), 0);
        });
        QCOMPARE(boxes.count(), 0);
        QVERIFY(!m_form->isVisible());
    }
};

// The window tests need a full QApplication, and finalNextEndsProgram() runs that object's own
// event loop.
QTEST_MAIN(TestTaskWindow)
#include "tst_taskwindow.moc"
