// Task 1, the specialities and their fees, played by the task engine from the description the
// program carries.
#include "cellnames.h"
#include "taskscript.h"
#include "tasktexts.h"

#include <QTest>

#include <memory>

using Outcome = TaskScript::Outcome;
using namespace TaskTexts;

namespace {

// Where task 1 stands: its three steps.
enum class Stage { Instruction1, Instruction2, Final };

// Built on the first call and kept until the program ends, so references into it, such as its
// steps, stay good for all the tests.
const TaskDescription &firstTask()
{
    static const TaskDescription task = TaskDescription::firstTask();
    return task;
}

// The cast holds because the enumerators stand in the order of the steps, counted from 0. A step
// added to the task must be added to Stage at the same place.
Stage stageOf(const TaskScript &task)
{
    return Stage(task.step());
}

QString instructionFor(Stage stage)
{
    return firstTask().steps.at(int(stage)).instruction;
}

bool currencyEnabled(const TaskScript &task)
{
    return task.isEnabled(TaskAction::Currency);
}

// Every cell of the task's sheet set to what the entries say, the others emptied.
void fill(TaskScript &task, const QStringList &entries)
{
    // The walk covers the whole sheet, not just the entries, so texts left by an earlier fill are
    // overwritten with empty ones.
    const SheetTexts sheet = sheetOf(entries);
    for (int column = 0; column < Sheet::kColumns; ++column) {
        for (int row = 0; row < Sheet::kRows; ++row)
            task.type(column, row, sheet.text(column, row));
    }
}

// Reads the task back through shown(), that is, as the student sees it, and puts it in the same
// entry form the tables use.
QStringList entriesOf(const TaskScript &task)
{
    SheetTexts sheet;
    for (int column = 0; column < Sheet::kColumns; ++column) {
        for (int row = 0; row < Sheet::kRows; ++row)
            sheet.setText(column, row, task.shown(column, row));
    }
    // The plain name would find this very function first and hide the overload that takes a
    // SheetTexts; the lookup from the global scope reaches that one.
    return ::entriesOf(sheet);
}

Outcome press(TaskScript &task, TaskAction action)
{
    // Task 1's buttons act on the whole sheet or on their step's cells, never on the selection.
    return task.press(action, CellRange{}, QPoint());
}

// A task brought to a stage the way a student brings it there.
std::unique_ptr<TaskScript> taskAt(Stage stage)
{
    // A new task starts at instruction 1, so that stage needs no step of its own.
    auto task = std::make_unique<TaskScript>(firstTask());
    if (stage == Stage::Instruction2) {
        fill(*task, columnOf(u'A', QStringLiteral("спец %1")));
        press(*task, TaskAction::Next);
    }
    // The final stage is reached straight from instruction 1: filled amounts and the currency
    // button are enough, without the list in column A or a press of Next.
    if (stage == Stage::Final) {
        fill(*task, amounts());
        press(*task, TaskAction::Currency);
    }
    // QVERIFY cannot be used in a function that returns a value, as it leaves by a bare return.
    // Stopping the program keeps a row from running at the wrong stage and blaming the button
    // under test.
    if (stageOf(*task) != stage)
        qFatal("cannot bring the task to the stage asked for");
    return task;
}

} // namespace

// Checks the task's texts first, then its buttons. A button row gets a task of its own from
// taskAt, has the whole sheet replaced by the row's cells, presses, and compares the outcome, the
// cells or the instruction, and the step. Nothing carries over from row to row, so rows may be
// added or moved freely.
class TestTask : public QObject
{
    Q_OBJECT
private slots:
    void texts()
    {
        // The letters before 1 and 10 are Cyrillic, spelled here by code so that a Latin
        // look-alike cannot slip in; the odd spelling and the missing space are the task's own.
        const QString cyrA = QString(QChar(0x0410));
        const QString cyrB = QString(QChar(0x0412));
        QCOMPARE(firstTask().caption, QStringLiteral("Задание(Формат шрифта)"));
        QCOMPARE(instructionFor(Stage::Instruction1),
                 QStringLiteral("Введите список специальностей умиверситета в ячейки ") + cyrA +
                     QStringLiteral("1 по ") + cyrA + QStringLiteral("10\nи нажмите Далее"));
        QCOMPARE(instructionFor(Stage::Instruction2),
                 QStringLiteral("Теперь напротив специальности в ячейках ") + cyrB +
                     QStringLiteral("1-") + cyrB +
                     QStringLiteral("10 введите сумму оплаты за обучение,нажмите кнопку "
                                    "денежного формата"));
        QCOMPARE(instructionFor(Stage::Final), QStringLiteral("Нажмите Далее"));
        for (const TaskStep &step : firstTask().steps)
            QCOMPARE(step.missing, QStringLiteral("Не все поля заполнены"));

        // The comma and two zeros, two spaces and a word of five letters make 3+2+5 = 10
        // characters. The size is checked apart because a lost space is hard to see in a failed
        // comparison.
        const QString suffix = firstTask().suffix;
        QCOMPARE(suffix.size(), 10);
        QCOMPARE(suffix, QStringLiteral(",00") + QStringLiteral("  ") +
                             QString::fromUtf16(u"\u0442\u0435\u043d\u0433\u0435"));
    }

    void start()
    {
        // Nothing has been typed or pressed yet, and the currency button already works: a student
        // may go to the amounts without finishing instruction 1.
        const TaskScript task(firstTask());
        QVERIFY(task.textsOnly());
        QCOMPARE(stageOf(task), Stage::Instruction1);
        QCOMPARE(task.instruction(), instructionFor(Stage::Instruction1));
        QVERIFY(currencyEnabled(task));
    }

    void next_data()
    {
        QTest::addColumn<Stage>("before");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<Stage>("after");

        const QStringList list = columnOf(u'A', QStringLiteral("спец %1"));
        // The list holds A1 to A10 at indexes 0 to 9, so index 4 is A5, index 2 is A3 and index 9
        // is A10.
        QStringList a5Empty = list;
        a5Empty.removeAt(4);
        QStringList space = list;
        space[2] = QStringLiteral("A3= ");
        QStringList a10ToA11 = list;
        // Ten cells are still filled, but not the ten the step asks for, which tells a check of
        // the cells from a mere count.
        a10ToA11[9] = QStringLiteral("A11=спец 10");

        QTest::newRow("A1 to A10 filled")
            << Stage::Instruction1 << list << Outcome::NewInstruction << Stage::Instruction2;
        QTest::newRow("A5 empty") << Stage::Instruction1 << a5Empty << Outcome::Incomplete
                                  << Stage::Instruction1;
        QTest::newRow("a lone space fills a cell")
            << Stage::Instruction1 << space << Outcome::NewInstruction << Stage::Instruction2;
        QTest::newRow("A11 plays no part, filled")
            << Stage::Instruction1 << list + QStringList{QStringLiteral("A11=x")}
            << Outcome::NewInstruction << Stage::Instruction2;
        QTest::newRow("A11 does not stand in for A10")
            << Stage::Instruction1 << a10ToA11 << Outcome::Incomplete << Stage::Instruction1;
        QTest::newRow("the list in column B")
            << Stage::Instruction1 << columnOf(u'B', QStringLiteral("спец %1"))
            << Outcome::Incomplete << Stage::Instruction1;
        QTest::newRow("empty sheet")
            << Stage::Instruction1 << QStringList() << Outcome::Incomplete << Stage::Instruction1;
        // At instruction 2 Next checks column A again and gives the same instruction; it does not
        // lead to the final step, the currency button does.
        QTest::newRow("instruction 2 set again")
            << Stage::Instruction2 << list << Outcome::NewInstruction << Stage::Instruction2;
        QTest::newRow("instruction 2, A5 emptied")
            << Stage::Instruction2 << a5Empty << Outcome::Incomplete << Stage::Instruction2;
        // The last step asks nothing of the cells, so an empty sheet ends the task too. The step
        // stays at Final, there being none after it.
        QTest::newRow("final ends whatever the cells")
            << Stage::Final << QStringList() << Outcome::End << Stage::Final;
    }

    void next()
    {
        QFETCH(Stage, before);
        QFETCH(QStringList, cells);
        QFETCH(Outcome, outcome);
        QFETCH(Stage, after);

        const auto task = taskAt(before);
        // Whatever taskAt typed on the way is replaced here, so the outcome depends on the row's
        // cells alone.
        fill(*task, cells);
        QCOMPARE(press(*task, TaskAction::Next), outcome);
        // The message is compared just for this outcome, the one that comes with the text about
        // unfilled cells.
        if (outcome == Outcome::Incomplete)
            QCOMPARE(task->message(), kIncomplete);
        QCOMPARE(stageOf(*task), after);
        QCOMPARE(task->instruction(), instructionFor(after));
        // The currency button goes grey on reaching the final step and not before, whatever Next
        // answered.
        QCOMPARE(currencyEnabled(*task), after != Stage::Final);
    }

    void currency_data()
    {
        QTest::addColumn<Stage>("before");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<Stage>("after");
        QTest::addColumn<QStringList>("expected");

        const QStringList list = columnOf(u'A', QStringLiteral("спец %1"));
        const QStringList fees = amounts();
        const QStringList words = columnOf(u'B', QStringLiteral("много %1"));
        // Nine amounts, B1 to B9, leave the last cell of the step empty.
        const QStringList b10Empty = amounts(9);
        QStringList space = fees;
        // Index 3 is B4: a lone space counts as filled, as it does in column A.
        space[3] = QStringLiteral("B4= ");
        const QStringList others{QStringLiteral("B11=7"), QStringLiteral("C1=8"),
                                 QStringLiteral("N18=9")};

        // With nothing in B1 to B10 the press is passed over silently; a single filled cell, as in
        // "only B1" below, is enough to make it Incomplete.
        QTest::newRow("B all empty")
            << Stage::Instruction2 << list << Outcome::Nothing << Stage::Instruction2 << list;
        // An incomplete press must leave the nine filled cells as they were, not format part of
        // the column.
        QTest::newRow("B10 empty") << Stage::Instruction2 << list + b10Empty << Outcome::Incomplete
                                   << Stage::Instruction2 << list + b10Empty;
        QTest::newRow("only B1") << Stage::Instruction2 << QStringList{"B1=5"}
                                 << Outcome::Incomplete << Stage::Instruction2
                                 << QStringList{"B1=5"};
        QTest::newRow("amounts") << Stage::Instruction2 << list + fees << Outcome::NewInstruction
                                 << Stage::Final << list + withSuffix(fees);
        // The texts are not checked for being numbers: words get the suffix just as amounts do.
        QTest::newRow("letters") << Stage::Instruction2 << words << Outcome::NewInstruction
                                 << Stage::Final << withSuffix(words);
        QTest::newRow("a lone space") << Stage::Instruction2 << space << Outcome::NewInstruction
                                      << Stage::Final << withSuffix(space);
        // B11, C1 and N18 lie outside the step's cells and keep their texts, although they are
        // filled.
        QTest::newRow("only B1 to B10 get it")
            << Stage::Instruction2 << fees + others << Outcome::NewInstruction << Stage::Final
            << withSuffix(fees) + others;
        QTest::newRow("straight from instruction 1")
            << Stage::Instruction1 << fees << Outcome::NewInstruction << Stage::Final
            << withSuffix(fees);
        QTest::newRow("instruction 1, B10 empty")
            << Stage::Instruction1 << b10Empty << Outcome::Incomplete << Stage::Instruction1
            << b10Empty;
        // The cells already carry the suffix. The button is disabled here, and a press must not
        // add a second one.
        QTest::newRow("final: never twice") << Stage::Final << withSuffix(fees) << Outcome::Nothing
                                            << Stage::Final << withSuffix(fees);
    }

    void currency()
    {
        QFETCH(Stage, before);
        QFETCH(QStringList, cells);
        QFETCH(Outcome, outcome);
        QFETCH(Stage, after);
        QFETCH(QStringList, expected);

        const auto task = taskAt(before);
        fill(*task, cells);
        QCOMPARE(press(*task, TaskAction::Currency), outcome);
        // Both sides are read off a sheet by the same function, so the order in which a row lists
        // its cells plays no part.
        QCOMPARE(entriesOf(*task), entriesOf(sheetOf(expected)));
        QCOMPARE(stageOf(*task), after);
        QCOMPARE(currencyEnabled(*task), after != Stage::Final);
    }

    void percent_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QStringList>("expected");

        const QStringList pair{QStringLiteral("A1=Экономика"), QStringLiteral("B1=1000")};
        const QStringList corners{QStringLiteral("A18=a"), QStringLiteral("M17=m"),
                                  QStringLiteral("N1=n"), QStringLiteral("N18= ")};

        // An empty cell gets no suffix, or two presses would leave a sheet full of them.
        QTest::newRow("empty sheet") << QStringList() << 2 << QStringList();
        QTest::newRow("speciality and amount") << pair << 1 << withSuffix(pair);
        // Unlike the currency button this one adds the suffix at each press: 1000 becomes "1000,00
        // тенге" and then "1000,00  тенге,00  тенге".
        QTest::newRow("every press again") << pair << 2 << withSuffix(withSuffix(pair));
        // The cells lie at the edges of the sheet and next to them, where a loop that is one short
        // would miss them.
        QTest::newRow("cells without headers") << corners << 1 << withSuffix(corners);
    }

    void percent()
    {
        QFETCH(QStringList, cells);
        QFETCH(int, presses);
        QFETCH(QStringList, expected);

        // The percent button acts at every stage.
        for (const Stage stage : {Stage::Instruction1, Stage::Instruction2, Stage::Final}) {
            const auto task = taskAt(stage);
            fill(*task, cells);
            // The outcome is Nothing even though the cells change: it tells that there is no
            // message and no new instruction, not that the press had no effect.
            for (int k = 0; k < presses; ++k)
                QCOMPARE(press(*task, TaskAction::Percent), Outcome::Nothing);
            QCOMPARE(entriesOf(*task), entriesOf(sheetOf(expected)));
            // Percent never moves the task on, even when the cells would satisfy the step.
            QCOMPARE(stageOf(*task), stage);
        }
    }
};

QTEST_GUILESS_MAIN(TestTask)
#include "tst_task.moc"
