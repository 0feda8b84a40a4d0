/*
 * Plays whole tasks through the real window with keys and mouse and checks what a student would
 * see. The data functions describe an attempt as a list of words; the test for that task loads its
 * description by number and hands over to play(), which turns the words into typing and clicks and
 * then compares messages, steps and cells. Loading has to come first, because the helpers work on
 * the window and the description held in the two members. Three more tests drive the same window
 * directly: for numbers wider than their cell, for the cells a toolbar press reports as changed,
 * and for the formula AutoSum leaves behind.
 */
#include "cellnames.h"
#include "taskdescription.h"
#include "taskwindow.h"
#include "windowtest.h"
#include "worksheetgrid.h"

#include <QApplication>
#include <QHash>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace WindowTest;

namespace {

// The toolbar's hot spots by the word a row of the tables uses for them.
const QHash<QString, QString> kButtons{
    {QStringLiteral("next"), QStringLiteral("Button1")},
    {QStringLiteral("autosum"), QStringLiteral("SpeedButton2")},
    {QStringLiteral("bold"), QStringLiteral("SpeedButton4")},
    {QStringLiteral("italic"), QStringLiteral("SpeedButton3")},
    {QStringLiteral("underline"), QStringLiteral("SpeedButton1")},
    {QStringLiteral("currency"), QStringLiteral("SpeedButton5")},
    {QStringLiteral("percent"), QStringLiteral("SpeedButton6")},
};

// Money as the Russian locale writes it, thousands apart by a no-break space.
QString money(const char *amount)
{
    // The rows are written with a plain space, so "12 000" becomes 12, U+00A0, 000. The space
    // before the currency sign is appended after the replacement and therefore stays an ordinary
    // one.
    return QString::fromUtf8(amount).replace(u' ', QChar(0x00a0)) + QStringLiteral(" ₸");
}

// Lets a row be written as table + "next" + "A1:B1". The list is taken by value, so the entry goes
// onto a copy and a shared list such as table is unchanged for the rows after it. The entries hold
// Cyrillic text, hence the conversion from UTF-8.
QStringList operator+(QStringList list, const char *entry)
{
    list << QString::fromUtf8(entry);
    return list;
}

} // namespace

// Each row is what a student does, in the words "B2=5" (types 5 into B2 and presses Enter),
// "B6" (goes to B6), "A1:B1" (selects with Shift and the arrows) and the name of a button.
// After every "Далее" the row notes the step whose instruction is shown, -1 once the window has
// closed; it also names the steps whose message appeared, and what some cells show then:
// "A1=Предмет [b]" is the text with bold, italic or underline as [b], [i], [u].
class TestTaskPlayer : public QObject
{
    Q_OBJECT

    std::optional<TaskDescription> m_task;
    // Built from *m_task. Being declared after it, the window is also destroyed before it, the
    // same order cleanup() uses.
    std::unique_ptr<TaskWindow> m_form;

    WorksheetGrid *grid() const
    {
        // Looked up afresh on each call, since load() puts a new window into m_form and a stored
        // pointer would refer to the old one.
        return control<WorksheetGrid>(m_form.get(), QStringLiteral("StringGrid1"));
    }
    QString instruction() const { return textOf(m_form.get(), QStringLiteral("Memo1")); }

    // Brings up the window for one task: load(2) takes 2/task.ini under TASKS_DIR, which has to be
    // a string literal to be joined with the path here. If the description cannot be had, its
    // error text becomes the failure message.
    void load(int number)
    {
        QString error;
        m_task =
            TaskDescription::load(QStringLiteral(TASKS_DIR "/%1/task.ini").arg(number), &error);
        QVERIFY2(m_task, qPrintable(error));
        m_form = std::make_unique<TaskWindow>(*m_task);
        QVERIFY(showWindow(m_form.get()));
        m_form->activateWindow();
        // Later keys go to whatever m_form->focusWidget() returns, so the window has to be active
        // and its focus settled before a test starts typing.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QCOMPARE(m_form->windowTitle(), m_task->caption);
        // Step 0 is on show before anything is done. A trail therefore starts with the step after
        // the first "next", not with this one.
        QCOMPARE(instruction(), m_task->steps.first().instruction);
    }

    // Back to the sheet after a press, then from A1 on with the keys.
    void goTo(const CellName &cell)
    {
        grid()->setFocus();
        // Ctrl+Home makes A1 the starting point whatever the last action left current, so the
        // arrows can be counted from the name alone: B6 is column 1, row 5, which is one Right and
        // five Down.
        QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier);
        for (int k = 0; k < cell.column; ++k)
            QTest::keyClick(grid(), Qt::Key_Right);
        for (int k = 0; k < cell.row; ++k)
            QTest::keyClick(grid(), Qt::Key_Down);
    }

    // Goes to the first corner and stretches the selection with Shift. A name without a colon
    // gives a list of one, so first and last are the same cell and neither loop runs. The loops
    // count upwards, so the first corner must be the upper left one.
    void select(const QString &range)
    {
        const QStringList corners = range.split(u':');
        const CellName first = cellName(corners.first());
        const CellName last = cellName(corners.last());
        goTo(first);
        for (int k = first.column; k < last.column; ++k)
            QTest::keyClick(grid(), Qt::Key_Right, Qt::ShiftModifier);
        for (int k = first.row; k < last.row; ++k)
            QTest::keyClick(grid(), Qt::Key_Down, Qt::ShiftModifier);
    }

    // Types as a student does, one character at a time. The focus widget is asked for again before
    // each, because the first character opens an editor in the cell and the rest, like the closing
    // Enter, have to go there.
    void enter(const QString &cell, const QString &text)
    {
        goTo(cellName(cell));
        for (const QChar ch : text)
            typeText(m_form->focusWidget(), QString(ch));
        QTest::keyClick(m_form->focusWidget(), Qt::Key_Return);
        // An item view may queue the commit that Enter starts; running the events here lets the
        // model hold the new text before the next action reads it.
        QCoreApplication::processEvents();
    }

    // The step whose instruction the window shows, -1 once it has closed, -2 for a text that
    // is no step's.
    int shownStep() const
    {
        // Has to come before the texts are compared: the window object lives on after closing, and
        // its memo could still match a step.
        if (!m_form->isVisible())
            return -1;
        // The first match wins, so the steps of a task need instructions that differ for a trail
        // to tell them apart.
        for (qsizetype k = 0; k < m_task->steps.size(); ++k) {
            if (m_task->steps.at(k).instruction == instruction())
                return int(k);
        }
        // No trail in the tables contains -2, so an unknown text makes the comparison in play()
        // fail instead of passing for a step.
        return -2;
    }

    // Asks the model for what it would have drawn, value and font, and writes both as one string:
    // an underlined 4,2 gives "4,2 [u]". Several marks come in the fixed order [b], [i], [u], and
    // an empty plain cell gives an empty string.
    QString looks(const QString &name) const
    {
        const CellName cell = cellName(name);
        const QModelIndex item = grid()->model()->index(cell.row, cell.column);
        QString text = item.data().toString();
        const QFont font = item.data(Qt::FontRole).value<QFont>();
        if (font.bold())
            text += QStringLiteral(" [b]");
        if (font.italic())
            text += QStringLiteral(" [i]");
        if (font.underline())
            text += QStringLiteral(" [u]");
        return text;
    }

    // Carries out one row. All actions run inside answerMessageBoxes(), because a press may open a
    // message that has to be answered before the click returns; the comparisons wait until the
    // list is done.
    void play()
    {
        QFETCH(QStringList, actions);
        QFETCH(QList<int>, trail);
        QFETCH(QList<int>, messages);
        QFETCH(QStringList, cells);

        QList<int> reached;
        const MessageBoxes boxes = answerMessageBoxes([&] {
            for (const QString &action : actions) {
                // The order of the branches matters. Button words come first, then entries, and
                // the rest is taken for a selection; a formula such as B7==СРЗНАЧ(B2:B6) contains
                // a colon and must be recognised by its "=" before that.
                if (kButtons.contains(action)) {
                    QTest::mouseClick(control<QAbstractButton>(m_form.get(), kButtons[action]),
                                      Qt::LeftButton);
                    QCoreApplication::processEvents();
                    // Only "next" adds to the trail, after the events have run, so that the step
                    // noted is the one the press led to. A toolbar press leaves no entry.
                    if (action == QLatin1String("next"))
                        reached << shownStep();
                } else if (const qsizetype eq = action.indexOf(u'='); eq > 0) {
                    // Splits at the first "=" and keeps any later one: "B7==СРЗНАЧ(B2:B6)" types
                    // "=СРЗНАЧ(B2:B6)" into B7.
                    enter(action.left(eq), action.mid(eq + 1));
                } else {
                    select(action);
                }
            }
        });

        // A row names its messages by step number, and the text is taken from that step's
        // description. The lists must agree in order and length, so {2} allows exactly one box and
        // {} none at all.
        QStringList expectedTexts;
        for (const int step : messages)
            expectedTexts << m_task->steps.at(step).missing;
        QStringList shown;
        for (const MessageBoxes::Box &box : boxes.shown)
            shown << box.text;
        QCOMPARE(shown, expectedTexts);
        QCOMPARE(reached, trail);

        QStringList expectedCells;
        QStringList actualCells;
        for (const QString &entry : cells) {
            const qsizetype eq = entry.indexOf(u'=');
            expectedCells << entry;
            // The cell's name and "=" are copied from the expected entry, so a mismatch shows
            // which cell it is about. "B6=" expects a cell that shows nothing and has no font
            // marks.
            actualCells << entry.left(eq + 1) + looks(entry.left(eq));
        }
        QCOMPARE(actualCells, expectedCells);
    }

    // Shared by the four task tables. Each row must stream its values in this order and with
    // exactly these types, which is why empty lists are spelled out as QList<int>{} and
    // QStringList{}.
    static void addColumns()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QList<int>>("trail");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<QStringList>("cells");
    }

private slots:
    void initTestCase()
    {
        // The last "Далее" closes the window; that must not end the test run.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void cleanup()
    {
        // Runs after each data row, so cells, fonts and the current step do not carry over into
        // the next one.
        m_form.reset();
        m_task.reset();
    }

    // The lists build on one another: table fills what step 0 asks for, toAverage goes on through
    // bold headings and italic subjects to the label in A7, and average adds the formula. A row
    // then shows just where it departs from the right way.
    void fontTask_data()
    {
        addColumns();
        const QStringList headers{"A1=Предмет", "B1=Оценка"};
        const QStringList subjects{"A2=Математика", "A3=Русский язык", "A4=Литература",
                                   "A5=История", "A6=Информатика"};
        // B6 is left out here and added in table, so that the row "B6 empty" can use the list as
        // it is. With it the marks are 5, 4, 5, 3 and 4, 21 in all, and their average is 4,2.
        const QStringList marks{"B2=5", "B3=4", "B4=5", "B5=3"};
        const QStringList table = headers + subjects + marks + "B6=4";
        const QStringList toAverage =
            table + "next" + "A1:B1" + "bold" + "next" + "A2:A6" + "italic" + "next" + "A7=Средний";
        const QStringList average = toAverage + "B7==СРЗНАЧ(B2:B6)";

        QTest::newRow("right") << average + "A7:B7" + "underline" + "next" + "next"
                               << QList<int>{1, 2, 3, 4, -1} << QList<int>{}
                               << QStringList{
                                      "A1=Предмет [b]",     "B1=Оценка [b]", "A2=Математика [i]",
                                      "A6=Информатика [i]", "B6=4",          "A7=Средний [u]",
                                      "B7=4,2 [u]"};
        QTest::newRow("B6 empty") << headers + subjects + marks + "next" << QList<int>{0}
                                  << QList<int>{0} << QStringList{"B5=3", "B6="};
        QTest::newRow("B5 a wrong mark")
            << headers + subjects + "B2=5" + "B3=4" + "B4=5" + "B5=2" + "B6=4" + "next"
            << QList<int>{0} << QList<int>{0} << QStringList{};
        // table starts with the two headings, so index 4 is the entry for A4, and the two mid()
        // calls join what lies on either side of it.
        QTest::newRow("A4 empty") << table.mid(0, 4) + table.mid(5) + "next" << QList<int>{0}
                                  << QList<int>{0} << QStringList{"A4="};
        // The button works on the selection even when the current step does not ask for it: the
        // headings turn bold, yet step 0 still lacks its table and stays.
        QTest::newRow("bold before the table")
            << headers + "A1:B1" + "bold" + "next" << QList<int>{0} << QList<int>{0}
            << QStringList{"A1=Предмет [b]", "B1=Оценка [b]"};
        QTest::newRow("bold on the first subject and mark")
            << table + "next" + "A2:B2" + "bold" + "next" << QList<int>{1, 1} << QList<int>{1}
            << QStringList{"A1=Предмет", "A2=Математика [b]", "B2=5 [b]"};
        // The second press takes the bold off again, so step 1 finds plain headings and gives its
        // message.
        QTest::newRow("bold pressed twice")
            << table + "next" + "A1:B1" + "bold" + "bold" + "next" << QList<int>{1, 1}
            << QList<int>{1} << QStringList{"A1=Предмет", "B1=Оценка"};
        QTest::newRow("italic short of A6")
            << table + "next" + "A1:B1" + "bold" + "next" + "A2:A5" + "italic" + "next"
            << QList<int>{1, 2, 2} << QList<int>{2}
            << QStringList{"A5=История [i]", "A6=Информатика"};
        // The cell shows the same 4,2 as with the formula and is underlined too; the step still
        // refuses it, because it wants a formula there.
        QTest::newRow("average typed as a number")
            << toAverage + "B7=4,2" + "A7:B7" + "underline" + "next" << QList<int>{1, 2, 3, 3}
            << QList<int>{3} << QStringList{"B7=4,2 [u]"};
        QTest::newRow("average not underlined")
            << average + "next" << QList<int>{1, 2, 3, 3} << QList<int>{3} << QStringList{"B7=4,2"};
        QTest::newRow("only A7 underlined")
            << average + "A7" + "underline" + "next" << QList<int>{1, 2, 3, 3} << QList<int>{3}
            << QStringList{"A7=Средний [u]", "B7=4,2"};
    }

    void fontTask()
    {
        load(2);
        play();
    }

    // The numbers add up to 16700 and average 3340. sum ends right after the AutoSum press, still
    // in step 1, so the rows that use it add their own "next".
    void autoSumTask_data()
    {
        addColumns();
        const QStringList numbers{"B1=3200", "B2=2850", "B3=4100", "B4=3600", "B5=2950"};
        const QStringList sum = numbers + "next" + "B6" + "autosum";

        QTest::newRow("right") << sum + "next" + "B7==СРЗНАЧ(B1:B5)" + "next" + "next"
                               << QList<int>{1, 2, 3, -1} << QList<int>{}
                               << QStringList{"B6=16700", "B7=3340"};
        QTest::newRow("B5 empty") << numbers.mid(0, 4) + "next" << QList<int>{0} << QList<int>{0}
                                  << QStringList{};
        QTest::newRow("B3 a wrong number")
            << QStringList{"B1=3200", "B2=2850", "B3=4000", "B4=3600", "B5=2950", "next"}
            << QList<int>{0} << QList<int>{0} << QStringList{};
        QTest::newRow("sum typed as a number")
            << numbers + "next" + "B6=16700" + "next" << QList<int>{1, 1} << QList<int>{1}
            << QStringList{"B6=16700"};
        // A formula typed by hand passes as well as the button does: the step goes by what the
        // cell holds, not by how it got there.
        QTest::newRow("sum typed as a formula")
            << numbers + "next" + "B6==СУММ(B1:B5)" + "next" << QList<int>{1, 2} << QList<int>{}
            << QStringList{"B6=16700"};
        // B6, directly above, is empty, so AutoSum puts nothing into B7 although B1:B5 hold
        // numbers further up.
        QTest::newRow("AutoSum on B7, nothing above it")
            << numbers + "next" + "B7" + "autosum" + "next" << QList<int>{1, 1} << QList<int>{1}
            << QStringList{"B6=", "B7="};
        // The formula follows the change, 16700 + 50 = 16750, and the sum then differs from the
        // one step 1 expects.
        QTest::newRow("number changed after AutoSum")
            << sum + "B5=3000" + "next" << QList<int>{1, 1} << QList<int>{1}
            << QStringList{"B6=16750"};
        QTest::newRow("average typed as a number")
            << sum + "next" + "B7=3340" + "next" << QList<int>{1, 2, 2} << QList<int>{2}
            << QStringList{"B7=3340"};
        // Averages four of the five numbers: 13750 / 4 = 3437,5. It is a formula, but with the
        // wrong value.
        QTest::newRow("average of the wrong cells")
            << sum + "next" + "B7==СРЗНАЧ(B1:B4)" + "next" << QList<int>{1, 2, 2} << QList<int>{2}
            << QStringList{"B7=3437,5"};
    }

    void autoSumTask()
    {
        load(3);
        play();
    }

    // A number too wide for its cell shows as a row of "#", never with its first digits cut
    // off; text is not touched, and the cell still opens on what was typed.
    void tooWideForTheCell()
    {
        load(3);
        enter(QStringLiteral("B1"), QStringLiteral("123456789012345"));
        enter(QStringLiteral("C1"), QStringLiteral("Длинное название статьи"));
        const QString wide = grid()->model()->index(0, 1).data().toString();
        // The number of "#" is left open: the text is compared with a run of its own length. An
        // empty text would equal a run of none, so it is ruled out first.
        QVERIFY2(!wide.isEmpty() && wide == QString(wide.size(), QLatin1Char('#')),
                 qPrintable(wide));
        // The edit role still gives the digits as typed; the "#" belong to the display role alone.
        QCOMPARE(grid()->model()->index(0, 1).data(Qt::EditRole).toString(),
                 QStringLiteral("123456789012345"));
        QCOMPARE(grid()->model()->index(0, 2).data().toString(),
                 QStringLiteral("Длинное название статьи"));
    }

    // A toolbar press tells the grid of the cells it changed and of no others, so that only
    // those are drawn again.
    void pressRepaintsChangedCells_data()
    {
        QTest::addColumn<int>("task");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("button");
        // Presses made before counting starts. They put the cells into the state the counted press
        // begins from, such as already bold or already in currency.
        QTest::addColumn<int>("pressedBefore");
        QTest::addColumn<QStringList>("changed");

        QTest::newRow("bold on two cells") << 2 << QStringList{"A1=Предмет", "B1=Оценка"} << "A1:B1"
                                           << "SpeedButton4" << 0 << QStringList{"A1", "B1"};
        QTest::newRow("bold off again") << 2 << QStringList{"A1=Предмет"} << "A1"
                                        << "SpeedButton4" << 1 << QStringList{"A1"};
        // B3 is empty and is reported all the same, since its number format changes with the rest
        // of the selection.
        QTest::newRow("currency on a column")
            << 5 << QStringList{"B1=1", "B2=2"} << "B1:B3"
            << "SpeedButton5" << 0 << QStringList{"B1", "B2", "B3"};
        // Currency does not switch off as bold does. A second press finds the format already set,
        // so no cell may be reported.
        QTest::newRow("currency again: nothing changes") << 5 << QStringList{"B1=1"} << "B1:B3"
                                                         << "SpeedButton5" << 1 << QStringList{};
        QTest::newRow("AutoSum: the cell it fills")
            << 3 << QStringList{"B1=3200", "B2=2850", "B3=4"} << "B4"
            << "SpeedButton2" << 0 << QStringList{"B4"};
        QTest::newRow("AutoSum with nothing to sum") << 3 << QStringList{} << "C5"
                                                     << "SpeedButton2" << 0 << QStringList{};
    }

    void pressRepaintsChangedCells()
    {
        QFETCH(int, task);
        QFETCH(QStringList, entries);
        QFETCH(QString, selection);
        QFETCH(QString, button);
        QFETCH(int, pressedBefore);
        QFETCH(QStringList, changed);

        load(task);
        for (const QString &entry : entries)
            enter(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        select(selection);
        auto toolbarButton = control<QAbstractButton>(m_form.get(), button);
        for (int k = 0; k < pressedBefore; ++k)
            QTest::mouseClick(toolbarButton, Qt::LeftButton);
        // Created after the entries and the earlier presses, which change cells too and would
        // otherwise be counted.
        QSignalSpy repaint(grid()->model(), &QAbstractItemModel::dataChanged);
        const MessageBoxes boxes =
            answerMessageBoxes([&] { QTest::mouseClick(toolbarButton, Qt::LeftButton); });
        QCOMPARE(boxes.count(), 0);
        QStringList told;
        for (const QList<QVariant> &signal : repaint) {
            // Each signal carries the upper left and lower right corner of a block. The block is
            // spelled out cell by cell, (0,0) to (0,1) giving A1 and B1, so one that is too large
            // shows up as extra names. Repeated names are kept, so a cell reported twice fails as
            // well.
            const QModelIndex first = signal.at(0).toModelIndex();
            const QModelIndex last = signal.at(1).toModelIndex();
            for (int row = first.row(); row <= last.row(); ++row) {
                for (int column = first.column(); column <= last.column(); ++column)
                    told << QStringLiteral("%1%2").arg(QChar(u'A' + column)).arg(row + 1);
            }
        }
        // Makes the order of the signals irrelevant; the expected lists are written in sorted
        // order.
        told.sort();
        QCOMPARE(told, changed);
    }

    // The sum AutoSum puts in is a formula: the cell shows its value and opens on its text.
    void autoSumFormula()
    {
        load(3);
        // Puts 100 to 500 into B1:B5, 1500 in all. These are not the numbers step 0 wants, which
        // does not matter here: AutoSum fills the cell without the step being complete.
        for (int row = 1; row <= 5; ++row)
            enter(QStringLiteral("B%1").arg(row), QString::number(row * 100));
        goTo(cellName(QStringLiteral("B6")));
        QTest::mouseClick(control<QAbstractButton>(m_form.get(), QStringLiteral("SpeedButton2")),
                          Qt::LeftButton);
        QCoreApplication::processEvents();
        const QModelIndex b6 = grid()->model()->index(5, 1);
        QCOMPARE(b6.data().toString(), QStringLiteral("1500"));
        QCOMPARE(b6.data(Qt::EditRole).toString(), QStringLiteral("=СУММ(B1:B5)"));

        // Opened and closed again unchanged, the cell keeps its sum.
        QTest::keyClick(grid(), Qt::Key_F2);
        QVERIFY(grid()->isEditing());
        QTest::keyClick(m_form->focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!grid()->isEditing());
        QCOMPARE(grid()->model()->index(5, 1).data().toString(), QStringLiteral("1500"));
    }

    // B1:B4 add up to 400, so the shares are 0,3, 0,2, 0,375 and 0,125. shares stops at C3 so that
    // rows can leave out C4 or put something else there; formulas completes it and moves on to
    // step 3.
    void percentTask_data()
    {
        addColumns();
        const QStringList table{"A1=5А",  "A2=5Б", "A3=5В",  "A4=5Г",
                                "B1=120", "B2=80", "B3=150", "B4=50"};
        const QStringList total = table + "next" + "B5" + "autosum" + "next";
        const QStringList shares{"C1==B1/$B$5", "C2==B2/$B$5", "C3==B3/$B$5"};
        const QStringList formulas = total + shares + "C4==B4/$B$5" + "next";

        QTest::newRow("right") << formulas + "C1:C4" + "percent" + "next" + "next"
                               << QList<int>{1, 2, 3, 4, -1} << QList<int>{}
                               << QStringList{"B5=400", "C1=30%", "C2=20%", "C3=37,5%", "C4=12,5%"};
        QTest::newRow("A3 empty") << table.mid(0, 2) + table.mid(3) + "next" << QList<int>{0}
                                  << QList<int>{0} << QStringList{};
        // Index 5 is B2, after the four names and B1; the wrong entry takes its place in the list.
        QTest::newRow("B2 a wrong number") << table.mid(0, 5) + "B2=90" + table.mid(6) + "next"
                                           << QList<int>{0} << QList<int>{0} << QStringList{};
        QTest::newRow("total by formula")
            << table + "next" + "B5==СУММ(B1:B4)" + "next" << QList<int>{1, 2} << QList<int>{}
            << QStringList{"B5=400"};
        QTest::newRow("total typed as a number")
            << table + "next" + "B5=400" + "next" << QList<int>{1, 1} << QList<int>{1}
            << QStringList{};
        QTest::newRow("C4 empty") << total + shares + "next" << QList<int>{1, 2, 2} << QList<int>{2}
                                  << QStringList{"C1=0,3"};
        // 0,125 is exactly 50 / 400, so the value is right and the row fails for the missing
        // formula alone.
        QTest::newRow("C4 typed as a number")
            << total + shares + "C4=0,125" + "next" << QList<int>{1, 2, 2} << QList<int>{2}
            << QStringList{};
        QTest::newRow("C2 divided by the wrong cell")
            << total + "C1==B1/$B$5" + "C2==B2/B4" + "C3==B3/$B$5" + "C4==B4/$B$5" + "next"
            << QList<int>{1, 2, 2} << QList<int>{2} << QStringList{"C2=1,6"};
        QTest::newRow("percent short of C4")
            << formulas + "C1:C3" + "percent" + "next" << QList<int>{1, 2, 3, 3} << QList<int>{3}
            << QStringList{"C3=37,5%", "C4=0,125"};
        // The format goes onto cells that are still empty. They go on showing nothing, and step 2
        // still misses its formulas.
        QTest::newRow("percent before the shares")
            << total + "C1:C4" + "percent" + "next" << QList<int>{1, 2, 2} << QList<int>{2}
            << QStringList{"C1="};
    }

    void percentTask()
    {
        load(4);
        play();
    }

    // The amounts add up to 21000. total leads to step 2, where the currency format is due, and
    // formatted to step 3, where the headings are to be bold.
    void budgetTask_data()
    {
        addColumns();
        const QStringList table{"A1=Статья", "B1=Сумма", "A2=Продукты", "A3=Транспорт", "A4=Связь",
                                "A5=Кружки", "B2=12000", "B3=3500",     "B4=1500",      "B5=4000"};
        const QStringList total = table + "next" + "A6=Итого" + "B6" + "autosum" + "next";
        const QStringList formatted = total + "B2:B6" + "currency" + "next";

        QTest::newRow("right") << formatted + "A1:B1" + "bold" + "next" + "next"
                               << QList<int>{1, 2, 3, 4, -1} << QList<int>{}
                               << QStringList{"A1=Статья [b]",         "B1=Сумма [b]",
                                              "B2=" + money("12 000"), "B4=" + money("1 500"),
                                              "B6=" + money("21 000"), "A6=Итого"};
        QTest::newRow("B1 empty") << table.mid(0, 1) + table.mid(2) + "next" << QList<int>{0}
                                  << QList<int>{0} << QStringList{};
        // The first eight entries end with B3, so the wrong B4 and the right B5 have to follow by
        // hand.
        QTest::newRow("B4 a wrong amount") << table.mid(0, 8) + "B4=1400" + "B5=4000" + "next"
                                           << QList<int>{0} << QList<int>{0} << QStringList{};
        QTest::newRow("A6 empty") << table + "next" + "B6" + "autosum" + "next" << QList<int>{1, 1}
                                  << QList<int>{1} << QStringList{"B6=21000"};
        QTest::newRow("total typed as a number")
            << table + "next" + "A6=Итого" + "B6=21000" + "next" << QList<int>{1, 1}
            << QList<int>{1} << QStringList{};
        // B6 is outside the selection and keeps its plain 21000, which holds the step back.
        QTest::newRow("currency short of B6")
            << total + "B2:B5" + "currency" + "next" << QList<int>{1, 2, 2} << QList<int>{2}
            << QStringList{"B5=" + money("4 000"), "B6=21000"};
        QTest::newRow("bold instead of currency")
            << total + "A1:B1" + "bold" + "next" << QList<int>{1, 2, 2} << QList<int>{2}
            << QStringList{"A1=Статья [b]", "B2=12000"};
        QTest::newRow("bold on the items")
            << formatted + "A2:B2" + "bold" + "next" << QList<int>{1, 2, 3, 3} << QList<int>{3}
            << QStringList{"A1=Статья", "A2=Продукты [b]"};
    }

    void budgetTask()
    {
        load(5);
        play();
    }
};

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in a
// source file, so its moc output has to be included after it.
QTEST_MAIN(TestTaskPlayer)
#include "tst_taskplayer.moc"
