/*
 * Types text into cells of a FormulaEngine and compares what comes back: the text shown, the
 * number held, and the cells an edit reports as changed. Names such as "B10" become zero-based
 * columns and rows, so the tables can be read as on the sheet. Most tests come in pairs: a _data
 * function fills a table, and its partner runs once a row on a new engine, so nothing carries over
 * between rows. The row helpers stream values by position, so a change to a table's columns needs
 * the same change in its helper and in the QFETCH lines. One pair takes its rows from the file
 * that FORMULA_CASES names.
 */
#include "cellnames.h"
#include "formulacases.h"
#include "formulaengine.h"
#include "sheet.h"

#include <QTest>

namespace {

// "B10" gives (1, 9): x is the column, y the row, both from zero. The name must begin with one
// Latin capital, since the column is that character less 'A' and everything after it is read as
// the row number.
QPoint at(const QString &name)
{
    const CellName cell = cellName(name);
    return {cell.column, cell.row};
}

// Cells typed in order, written as "B10=1000" or "C1==A1*2".
void typeInto(FormulaEngine &engine, const QStringList &entries)
{
    // The order counts: an entry for a cell already filled replaces what was there, which
    // retypedFormulas relies on.
    for (const QString &entry : entries) {
        // The first equals sign divides the entry, so a formula keeps its own: "C1==A1*2" types
        // "=A1*2" into C1. "H1=" types an empty text, which clears H1. An entry without the sign
        // would have its whole text typed.
        const qsizetype eq = entry.indexOf(u'=');
        const QPoint cell = at(entry.left(eq));
        engine.setTyped(cell.x(), cell.y(), entry.mid(eq + 1));
    }
}

QString shownAt(const FormulaEngine &engine, const QString &name)
{
    const QPoint cell = at(name);
    return engine.shown(cell.x(), cell.y());
}

// Hands back the engine's list of changed cells, which the recalculation tests compare; typeInto
// drops it.
QList<QPoint> typeAt(FormulaEngine &engine, const QString &name, const QString &typed)
{
    const QPoint cell = at(name);
    return engine.setTyped(cell.x(), cell.y(), typed);
}

// Keeps the order of the names, so a comparison with the engine's list checks the order of
// recalculation as well as which cells are in it.
QList<QPoint> cellsAt(const QStringList &names)
{
    QList<QPoint> cells;
    for (const QString &name : names)
        cells << at(name);
    return cells;
}

// The sheet the formulas below work on: numbers, a blank, a text, negatives, a division by zero
// and two formulas, one of them showing text.
const QStringList kSheet = {
    QStringLiteral("A1=2"),       QStringLiteral("A2=4"),    QStringLiteral("A3=6"),
    QStringLiteral("A5=текст"),   QStringLiteral("B1=1,5"),  QStringLiteral("C1=-5"),
    QStringLiteral("C2=-2"),      QStringLiteral("C3=-9"),   QStringLiteral("E1==1/0"),
    QStringLiteral("F2==\"да\""), QStringLiteral("F3==A1*5")};

// Rows of the tables below, one call a row.
void typedRow(const char *name, const QString &typed, const QString &shown, const QVariant &number,
              bool formula)
{
    // An invalid QVariant as the number stands for a cell that holds none, such as a text, a blank
    // or an error.
    QTest::newRow(name) << typed << shown << number << formula;
}

// A formula typed into G1 of kSheet and what G1 shows.
void formulaRow(const char *name, const QString &formula, const QString &shown)
{
    QTest::newRow(name) << formula << shown;
}

// "changed" lists the cells the edit must report, in order; "chain" is what A1, B1 and C1 show
// afterwards.
void recalculationRow(const char *name, const QString &cell, const QString &typed,
                      const QStringList &changed, const QStringList &chain)
{
    QTest::newRow(name) << cell << typed << changed << chain;
}

// "changed" belongs to the later edit of A1, not to the replacement typed into B1.
void replacedRow(const char *name, const QString &replacement, const QStringList &changed,
                 const QString &shownB1, const QString &shownC1)
{
    QTest::newRow(name) << replacement << changed << shownB1 << shownC1;
}

// What the engine gave, as the table of shared cases writes it: a number as a double, an error
// or a truth value as shown, a text in quotes.
QVariant resultAt(const FormulaEngine &engine, const QString &name)
{
    const QPoint cell = at(name);
    // The number is asked for first because the shown text cannot tell a number from a text: a
    // formula giving the text "5" also shows 5, but has no number and so comes back in quotes.
    if (const std::optional<double> number = engine.number(cell.x(), cell.y()))
        return *number;
    const QString shown = engine.shown(cell.x(), cell.y());
    // Errors and truth values are known by their shown text alone, so a text that begins with # or
    // reads ИСТИНА would also come back without quotes.
    if (shown.startsWith(u'#') || shown == u"ИСТИНА" || shown == u"ЛОЖЬ")
        return shown;
    return QString(u'"' + shown + u'"');
}

// An empty formula means that the engine has no sum to offer for the cell.
void autoSumRow(const char *name, const QStringList &sheet, const QString &cell,
                const QString &formula)
{
    QTest::newRow(name) << sheet << cell << formula;
}

} // namespace

// Qt Test finds the private slots through the meta-object and calls name_data before name, so the
// two names of a pair must stay in step.
class TestFormulaEngine : public QObject
{
    Q_OBJECT
private slots:
    void typedAndShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<bool>("formula");

        typedRow("integer", "12", "12", QVariant(12.0), false);
        typedRow("negative", "-3", "-3", QVariant(-3.0), false);
        typedRow("decimal comma", "12,5", "12,5", QVariant(12.5), false);
        // Either decimal sign is read as a number, but the comma is the one shown.
        typedRow("decimal point", "12.5", "12,5", QVariant(12.5), false);
        typedRow("spaces around", "  7 ", "7", QVariant(7.0), false);
        typedRow("leading zeros", "007", "7", QVariant(7.0), false);
        typedRow("text", "Итого", "Итого", QVariant(), false);
        typedRow("number and word", "12,5 руб", "12,5 руб", QVariant(), false);
        typedRow("two commas", "1,2,3", "1,2,3", QVariant(), false);
        // Spaces around a number are dropped, yet a space alone stays a text and does not count as
        // empty.
        typedRow("lone space", " ", " ", QVariant(), false);
        typedRow("empty", "", "", QVariant(), false);
        // The display stops at ten significant digits while number() keeps the full double, so
        // later formulas do not work with the rounded value.
        typedRow("third", "=1/3", "0,3333333333", QVariant(1.0 / 3), true);
        typedRow("no trailing zeros", "=2,5*60", "150", QVariant(150.0), true);
        // In doubles 0.1 + 0.2 is 0.30000000000000004; ten digits bring that back to 0,3.
        typedRow("rounding noise", "=0,1+0,2", "0,3", QVariant(0.1 + 0.2), true);
        typedRow("large", "=10^15", "1E+15", QVariant(1e15), true);
        typedRow("negative zero", "=-0", "0", QVariant(0.0), true);
        typedRow("text formula", "=\"да\"", "да", QVariant(), true);
        // A formula that cannot be read still counts as a formula, and shows an error instead of
        // falling back to text.
        typedRow("broken formula", "=СУММ(", "#ИМЯ?", QVariant(), true);
    }

    void typedAndShown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QVariant, number);
        QFETCH(bool, formula);

        FormulaEngine engine;
        // The edited cell is reported even when nothing depends on it, and even when an empty text
        // goes into an empty cell.
        QCOMPARE(engine.setTyped(3, 4, typed), QList<QPoint>{QPoint(3, 4)});
        // The typed text comes back unaltered: "  7 " keeps its spaces although 7 is shown.
        QCOMPARE(engine.typed(3, 4), typed);
        QCOMPARE(engine.shown(3, 4), shown);
        QCOMPARE(engine.isFormula(3, 4), formula);
        const std::optional<double> value = engine.number(3, 4);
        QCOMPARE(value.has_value(), number.isValid());
        if (value)
            QCOMPARE(*value, number.toDouble());
    }

    void formulas_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("shown");

        formulaRow("sum", "=СУММ(A1:A3)", "12");
        formulaRow("sum lower case", "=сумм(a1:a3)", "12");
        formulaRow("sum english", "=SUM(A1:A3)", "12");
        formulaRow("sum reversed range", "=СУММ(A3:A1)", "12");
        formulaRow("sum skips blank and text", "=СУММ(A1:A5)", "12");
        formulaRow("sum semicolons", "=СУММ(A1;A2;10)", "16");
        formulaRow("sum decimal comma", "=СУММ(1,5;2)", "3,5");
        formulaRow("sum english commas", "=sum(A1,A2)", "6");
        // The range may run past the last row of the grid: 2+4+6 from column A and 1,5 from B1
        // give 13,5, with the text in A5 skipped.
        formulaRow("sum past the grid", "=СУММ(A1:B100)", "13,5");
        formulaRow("average skips blank and text", "=СРЗНАЧ(A1:A5)", "4");
        formulaRow("average with a number", "=СРЗНАЧ(A1:A2;9)", "5");
        // F3 holds =A1*5, that is 10, so the average is (2+4+6+10)/4 = 5,5.
        formulaRow("average counts a formula", "=СРЗНАЧ(A1:A3;F3)", "5,5");
        formulaRow("average english", "=average(A1:A3)", "4");
        formulaRow("max", "=МАКС(A1:A5)", "6");
        // C4 is blank. Read as zero it would win over -5, -2 and -9, so blanks in a range have to
        // be skipped.
        formulaRow("max of negatives beside a blank", "=МАКС(C1:C4)", "-2");
        formulaRow("max skips a formula's text", "=МАКС(C1:C3;F1:F2)", "-2");
        formulaRow("max with a number", "=МАКС(A1;A2;10)", "10");
        // With no number in the range the maximum is 0, whereas an average of the same cells is a
        // division by zero, as errors_data expects.
        formulaRow("max of blanks", "=МАКС(D1:D3)", "0");
        formulaRow("max english", "=MAX(A1:A3)", "6");
        formulaRow("min skips blank", "=МИН(A1:A4)", "2");
        formulaRow("min with a number", "=МИН(A1:A3;1)", "1");
        formulaRow("min english", "=Min(C1:C3)", "-9");
        formulaRow("arithmetic", "=A1*B1+2", "5");
        formulaRow("decimal comma", "=A1*0,5", "1");
        formulaRow("division", "=A3/A1", "3");
        formulaRow("brackets", "=(A1+A2)*A3", "36");
        formulaRow("precedence", "=A1+A2*A3", "26");
        // Powers group from the left: (2^3)^2 = 64, not 2^9 = 512.
        formulaRow("power left to right", "=2^3^2", "64");
        // The sign binds tighter than the power: (-2)^2 = 4, not -4.
        formulaRow("minus before power", "=-A1^2", "4");
        formulaRow("percent", "=A3*50%", "3");
        formulaRow("spaces", "= A1 + A2 ", "6");
        // In arithmetic a blank counts as zero, unlike in the functions above, which skip it.
        formulaRow("blank reads as zero", "=A4+1", "1");
        // The letters here are Cyrillic look-alikes of B and A, and must reach the same cells:
        // 1,5+2 = 3,5.
        formulaRow("cyrillic letters", "=В1+А1", "3,5");
        formulaRow("cyrillic range", "=СУММ(А1:А3)+с1", "7");
        formulaRow("absolute reference", "=$A$1+A$2", "6");
        formulaRow("text through a reference", "=A5", "текст");
        // Function names, Cyrillic letters and separators are converted in formulas but must be
        // left alone between quotes.
        formulaRow("quoted text untouched", "=\"СУММ(А1;2,5)\"", "СУММ(А1;2,5)");
        formulaRow("comparison", "=A1>1", "ИСТИНА");
        formulaRow("comparison false", "=A1=3", "ЛОЖЬ");
        // Long and deep formulas a student might paste: computed, or refused, never a crash.
        formulaRow("flat sum of 16,000 terms", "=1" + QString("+1").repeated(15999), "16000");
        formulaRow("64 levels of brackets", '=' + QString(64, u'(') + "2" + QString(64, u')'), "2");
    }

    void formulas()
    {
        QFETCH(QString, formula);
        QFETCH(QString, shown);

        FormulaEngine engine;
        typeInto(engine, kSheet);
        typeAt(engine, QStringLiteral("G1"), formula);
        QCOMPARE(shownAt(engine, QStringLiteral("G1")), shown);
        // G1 is (6, 0). Whatever conversion the formula went through, the student's own spelling
        // is what comes back.
        QCOMPARE(engine.typed(6, 0), formula);
    }

    // The cases the demonstrations' player is held to as well (tst_coursescripts).
    void sharedCases_data() { addFormulaCaseRows(QStringLiteral(FORMULA_CASES)); }

    void sharedCases()
    {
        QFETCH(QString, formula);
        QFETCH(QString, result);

        // The row carries just the formula and its result, so the table is read again for the
        // cells to fill and the cell to type into.
        const FormulaCases table = readFormulaCases(QStringLiteral(FORMULA_CASES));
        FormulaEngine engine;
        for (const auto &[cell, typed] : table.sheet)
            typeAt(engine, cell, typed);
        // Typed after the sheet, so the formula is computed from filled cells.
        typeAt(engine, table.into, formula);
        const QVariant got = resultAt(engine, table.into);
        QVERIFY2(matchesResult(result, got), qPrintable(got.toString()));
    }

    // Each formula goes into G1 of kSheet. Division by zero, unreadable input, text in arithmetic
    // and circular references each have their own error text.
    void errors_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("shown");

        formulaRow("division by zero", "=A1/0", "#ДЕЛ/0!");
        formulaRow("division by a blank", "=A1/A4", "#ДЕЛ/0!");
        formulaRow("average of nothing", "=СРЗНАЧ(D1:D3)", "#ДЕЛ/0!");
        formulaRow("after +", "=E1+1", "#ДЕЛ/0!");
        formulaRow("before -", "=1-E1", "#ДЕЛ/0!");
        // E1 holds =1/0. The functions skip texts and blanks in a range, but an error among the
        // arguments becomes the result.
        formulaRow("in a sum", "=СУММ(E1;A1)", "#ДЕЛ/0!");
        formulaRow("in a max", "=МАКС(E1:E2)", "#ДЕЛ/0!");
        formulaRow("unknown function", "=КОРЕНЬ(4)", "#ИМЯ?");
        formulaRow("function ixion lacks", "=SQRT(4)", "#ИМЯ?");
        formulaRow("unknown name", "=Итого+1", "#ИМЯ?");
        // Ranges may go beyond the grid, as in the sum of A1:B100, but a row beyond 1048576 makes
        // the reference unreadable.
        formulaRow("past the last row", "=A1048577", "#ИМЯ?");
        formulaRow("open bracket", "=СУММ(A1", "#ИМЯ?");
        formulaRow("extra bracket", "=1+2)", "#ИМЯ?");
        formulaRow("missing operand", "=A1+", "#ИМЯ?");
        formulaRow("no arguments", "=СУММ()", "#ИМЯ?");
        formulaRow("two operands", "=A1 A2", "#ИМЯ?");
        formulaRow("unclosed quote", "=\"abc", "#ИМЯ?");
        formulaRow("doubled quote", "=\"a\"\"b\"", "#ИМЯ?");
        formulaRow("equals only", "=", "#ИМЯ?");
        formulaRow("text plus number", "=A5+1", "#ЗНАЧ!");
        formulaRow("number minus text", "=1-A5", "#ЗНАЧ!");
        formulaRow("refers to itself", "=G1+1", "#ССЫЛКА!");
        // The 64 levels in formulas_data are computed; this depth must be refused with an error.
        formulaRow("3,000 levels of brackets",
                   '=' + QString(3000, u'(') + "1" + QString(3000, u')'), "#ИМЯ?");
        formulaRow("30,000 minus signs", '=' + QString(30000, u'-') + "1", "#ИМЯ?");
    }

    void errors()
    {
        QFETCH(QString, formula);
        QFETCH(QString, shown);

        FormulaEngine engine;
        typeInto(engine, kSheet);
        typeAt(engine, QStringLiteral("G1"), formula);
        QCOMPARE(shownAt(engine, QStringLiteral("G1")), shown);
        QVERIFY(engine.isFormula(6, 0));
        // An error leaves the cell without a number, so callers cannot mistake it for zero.
        QVERIFY(!engine.number(6, 0));

        // The error reaches the cells that use it.
        typeAt(engine, QStringLiteral("H1"), QStringLiteral("=G1*2"));
        // H1 must show the same error as G1, not one of its own: a division by zero stays #ДЕЛ/0!
        // after the multiplication.
        QCOMPARE(shownAt(engine, QStringLiteral("H1")), shown);
    }

    void recalculation_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("chain");

        // A1 -> B1 -> C1, beside D1 that depends on nothing.
        const QStringList all = {"A1", "B1", "C1"};
        recalculationRow("number", "A1", "5", all, {"5", "6", "12"});
        // "1,0" is still the number 1, so the edit reports A1 alone and the cells that use it are
        // left out.
        recalculationRow("same number", "A1", "1,0", {"A1"}, {"1", "2", "4"});
        // The cleared A1 counts as zero: B1 is 0+1 = 1 and C1 is 1*2 = 2.
        recalculationRow("cleared", "A1", "", all, {"", "1", "2"});
        // B1 fails on adding 1 to a text, and C1 takes over B1's error.
        recalculationRow("text", "A1", "x", all, {"x", "#ЗНАЧ!", "#ЗНАЧ!"});
        recalculationRow("formula", "A1", "=2+3", all, {"5", "6", "12"});
        recalculationRow("middle of the chain", "B1", "=A1*10", {"B1", "C1"}, {"1", "10", "20"});
        recalculationRow("end of the chain", "C1", "=B1", {"C1"}, {"1", "2", "2"});
        recalculationRow("unrelated cell", "F9", "7", {"F9"}, {"1", "2", "4"});
    }

    void recalculation()
    {
        QFETCH(QString, cell);
        QFETCH(QString, typed);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, chain);

        FormulaEngine engine;
        typeInto(engine, {"A1=1", "B1==A1+1", "C1==B1*2", "D1==7"});
        // The list starts with the edited cell and goes on with its dependants, each after the
        // cell it uses.
        QCOMPARE(typeAt(engine, cell, typed), cellsAt(changed));
        const QStringList shown = {shownAt(engine, "A1"), shownAt(engine, "B1"),
                                   shownAt(engine, "C1")};
        QCOMPARE(shown, chain);
        QCOMPARE(shownAt(engine, "D1"), QStringLiteral("7"));
    }

    // Checks that a replaced formula no longer listens to the cells it once used.
    void formulaReplaced_data()
    {
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QString>("shownB1");
        QTest::addColumn<QString>("shownC1");

        // B1 held =A1+1 and is retyped; then A1 becomes 3.
        replacedRow("number", "5", {"A1"}, "5", "10");
        replacedRow("empty", "", {"A1"}, "", "0");
        replacedRow("text", "x", {"A1"}, "x", "#ЗНАЧ!");
        replacedRow("other formula", "=A1*10", {"A1", "B1", "C1"}, "30", "60");
        // F1 is blank, so B1 shows 0, and the edit of A1 must not touch B1 any more.
        replacedRow("formula on another cell", "=F1", {"A1"}, "0", "0");
    }

    void formulaReplaced()
    {
        QFETCH(QString, replacement);
        QFETCH(QStringList, changed);
        QFETCH(QString, shownB1);
        QFETCH(QString, shownC1);

        FormulaEngine engine;
        // C1 uses B1 twice but must appear once in the list of changed cells.
        typeInto(engine, {"A1=1", "B1==A1+1", "C1==B1+B1"});
        typeAt(engine, "B1", replacement);
        QCOMPARE(engine.isFormula(1, 0), replacement.startsWith(u'='));
        // If B1 still listened to A1, B1 and C1 would turn up here even for a plain number.
        QCOMPARE(typeAt(engine, "A1", "3"), cellsAt(changed));
        QCOMPARE(shownAt(engine, "B1"), shownB1);
        QCOMPARE(shownAt(engine, "C1"), shownC1);
    }

    // A formula typed again and again into the same cell, or typed and cleared: ixion must
    // let go of every cell the last one listened to. A range over the whole sheet is one the
    // cell itself lies in; an average's translation lists each of its cells.
    void retypedFormulas_data()
    {
        QTest::addColumn<QStringList>("typings"); // one "cell=typed" after another
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("shown");
        // H1 lies inside A1:N18, so the average refers to itself.
        QTest::newRow("average of the sheet, three times")
            << QStringList{"H1==СРЗНАЧ(A1:N18)", "H1==СРЗНАЧ(A1:N18)", "H1==СРЗНАЧ(A1:N18)"} << "H1"
            << "#ССЫЛКА!";
        // H4 is cleared before the last edit of A1, which must not bring an old result back into
        // it.
        QTest::newRow("averages typed and cleared") << QStringList{"H1==СРЗНАЧ(A1:A3)",
                                                                   "H2==СУММ(A1;A3)/3",
                                                                   "H3==СРЗНАЧ(A1:A5)",
                                                                   "H4==СРЗНАЧ(A1:A3;F3)",
                                                                   "H1=",
                                                                   "H2=",
                                                                   "H3=",
                                                                   "H4=",
                                                                   "H1==СРЗНАЧ(A1:A3)",
                                                                   "H2==СУММ(A1;A3)/3",
                                                                   "H3==СРЗНАЧ(A1:A5)",
                                                                   "H4==СРЗНАЧ(A1:A3;F3)",
                                                                   "H1=",
                                                                   "H2=",
                                                                   "H3=",
                                                                   "H4=",
                                                                   "H4==МАКС(A1:N18)",
                                                                   "H4==МИН(A1:N18)",
                                                                   "H4=",
                                                                   "A1=2"}
                                                    << "H4"
                                                    << "";
        // A1:G18 stops short of column H, so there is no circle, and the last formula must follow
        // A1 from 5 to 7.
        QTest::newRow("max of the sheet, retyped") << QStringList{"A1=5",
                                                                  "H1==МАКС(A1:G18)",
                                                                  "H1==МАКС(A1:G18)",
                                                                  "H1==МИН(A1:G18)",
                                                                  "H1==МАКС(A1:G18)",
                                                                  "A1=7"}
                                                   << "H1"
                                                   << "7";
    }
    void retypedFormulas()
    {
        QFETCH(QStringList, typings);
        QFETCH(QString, cell);
        QFETCH(QString, shown);
        FormulaEngine engine;
        typeInto(engine, typings);
        QCOMPARE(shownAt(engine, cell), shown);
    }

    void circularReference()
    {
        FormulaEngine engine;
        typeInto(engine, {"A1==B1", "C1==A1*2"});
        // C1 is not part of the circle between A1 and B1, but it uses A1 and so gets the error
        // too.
        QCOMPARE(typeAt(engine, "B1", "=A1+1"), cellsAt({"B1", "A1", "C1"}));
        QCOMPARE(shownAt(engine, "A1"), QStringLiteral("#ССЫЛКА!"));
        QCOMPARE(shownAt(engine, "B1"), QStringLiteral("#ССЫЛКА!"));
        QCOMPARE(shownAt(engine, "C1"), QStringLiteral("#ССЫЛКА!"));

        // Breaking the circle brings every cell back.
        QCOMPARE(typeAt(engine, "B1", "4"), cellsAt({"B1", "A1", "C1"}));
        QCOMPARE(shownAt(engine, "A1"), QStringLiteral("4"));
        QCOMPARE(shownAt(engine, "C1"), QStringLiteral("8"));
    }

    void fullGrid()
    {
        // Every cell but A1 adds one to the cell before it, row by row: one edit of A1 reaches
        // the whole grid in order.
        FormulaEngine engine;
        for (int row = 0; row < Sheet::kRows; ++row) {
            for (int column = 0; column < Sheet::kColumns; ++column) {
                if (column == 0 && row == 0)
                    continue;
                // The first column goes on from the last column of the row above: B1 becomes =A1+1
                // and A2 becomes =N1+1.
                const QPoint before =
                    column > 0 ? QPoint(column - 1, row) : QPoint(Sheet::kColumns - 1, row - 1);
                engine.setTyped(
                    column, row,
                    QStringLiteral("=%1%2+1").arg(QChar(u'A' + before.x())).arg(before.y() + 1));
            }
        }
        const QList<QPoint> changed = engine.setTyped(0, 0, QStringLiteral("1000"));
        QCOMPARE(changed.size(), Sheet::kColumns * Sheet::kRows);
        // With columns to N and rows to 18 there are 14*18 = 252 cells, so the last one is 251
        // steps from A1 and shows 1251.
        QCOMPARE(engine.shown(Sheet::kColumns - 1, Sheet::kRows - 1),
                 QString::number(1000 + Sheet::kColumns * Sheet::kRows - 1));
    }

    void outsideTheGrid()
    {
        FormulaEngine engine;
        // Columns and rows count from zero, so kColumns is the first column outside. An edit there
        // reports no cells, not even the one named.
        QVERIFY(engine.setTyped(Sheet::kColumns, 0, QStringLiteral("1")).isEmpty());
        QVERIFY(engine.setTyped(0, -1, QStringLiteral("1")).isEmpty());
        QCOMPARE(engine.shown(0, Sheet::kRows), QString());
        QVERIFY(!engine.number(-1, 0));
        QCOMPARE(engine.autoSumFormula(Sheet::kColumns, 0), QString());
    }

    void autoSum_data()
    {
        QTest::addColumn<QStringList>("sheet");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("formula");

        autoSumRow("run above", {"B1=1", "B2=2", "B3=3"}, "B4", "=СУММ(B1:B3)");
        // The run is followed upwards from the cell and ends at the blank B2, so B1 is left out.
        autoSumRow("gap stops the run", {"B1=1", "B3=3", "B4=4"}, "B5", "=СУММ(B3:B4)");
        autoSumRow("text stops the run", {"B1=Цена", "B2=2", "B3=3"}, "B4", "=СУММ(B2:B3)");
        autoSumRow("formula counts", {"B1=1", "B2=2", "B3==B1*2"}, "B4", "=СУММ(B1:B3)");
        // B2 shows an error and ends the run like a text would. The single cell left is written
        // without a colon.
        autoSumRow("error stops the run", {"B1=1", "B2==1/0", "B3=3"}, "B4", "=СУММ(B3)");
        autoSumRow("one number above", {"B3=3"}, "B4", "=СУММ(B3)");
        autoSumRow("run to the left", {"A4=1", "B4=2", "C4=3"}, "D4", "=СУММ(A4:C4)");
        // C3 alone is enough to win over the two numbers on the left.
        autoSumRow("above before left", {"A4=1", "B4=2", "C3=3"}, "C4", "=СУММ(C3)");
        // The text right above leaves no run in the column, so the row is tried next.
        autoSumRow("text above, numbers left", {"C3=x", "A4=1", "B4=2"}, "C4", "=СУММ(A4:B4)");
        // Only cells that adjoin the target start a run: C3 is a text and B4 is blank, so A1 does
        // not help.
        autoSumRow("nothing", {"A1=1", "C3=x"}, "C4", "");
        // Numbers to the right and below are not considered, and A1 has no neighbours above or to
        // the left.
        autoSumRow("first cell", {"B1=1", "A2=1"}, "A1", "");
    }

    void autoSum()
    {
        QFETCH(QStringList, sheet);
        QFETCH(QString, cell);
        QFETCH(QString, formula);

        FormulaEngine engine;
        typeInto(engine, sheet);
        const QPoint target = at(cell);
        QCOMPARE(engine.autoSumFormula(target.x(), target.y()), formula);
    }
};

// Runs on QCoreApplication, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFormulaEngine)
#include "tst_formulaengine.moc"
