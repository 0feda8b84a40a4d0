/*
 * Feeds formula texts to a translator made for a small grid and compares what comes back: the text
 * handed to ixion, the cells the formula reads and whether it is a comparison, or else the place
 * where the text stops being a formula. Each function ending in _data fills a table, and QtTest
 * runs the function of the same name once for each row of it. QFETCH finds a value by column name
 * and type, so both must match between the pair. The row helpers stream values in column order, so
 * a new column means changing the helper too.
 */
#include "formulatranslator.h"

#include <QTest>

namespace {

// A grid of four columns, A to D, and five rows: the cells past it are blank.
const FormulaTranslator kTranslator(4, 5);

// Cells come as points, x the column and y the row, both from zero. As names they make a failed
// comparison readable, and the order still counts.
QStringList names(const QList<QPoint> &cells)
{
    QStringList names;
    for (const QPoint &cell : cells)
        names << FormulaTranslator::cellName(cell.x(), cell.y());
    return names;
}

// The stream order here must be that of the columns in translations_data.
void translationRow(const char *name, const QString &formula, const QString &ixion,
                    const QStringList &precedents = {}, bool comparison = false)
{
    QTest::newRow(name) << formula << ixion << precedents << comparison;
}

// The parameter turns an int literal into qsizetype; streaming a bare int into the qsizetype
// column would fail QtTest's type check.
void errorRow(const char *name, const QString &formula, qsizetype at)
{
    QTest::newRow(name) << formula << at;
}

} // namespace

class TestFormulaTranslator : public QObject
{
    Q_OBJECT
private slots:
    void translations_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("ixion");
        QTest::addColumn<QStringList>("precedents");
        QTest::addColumn<bool>("comparison");

        translationRow("number", "12", "12");
        translationRow("decimal comma", "1,5*2", "(1.5*2)");
        translationRow("decimal point", "1.5*2", "(1.5*2)");
        translationRow("spaces", " 1 +  2 ", "(1+2)");
        // A product gets its own brackets inside the sum, so the grouping does not rest on ixion's
        // precedence.
        translationRow("sum before product", "1+2*3", "(1+(2*3))");
        // A run of plus and minus shares one pair of brackets, where products and powers nest a
        // pair for each operator.
        translationRow("left to right", "8-2-1", "(8-2-1)");
        // Powers group from the left: (2^3)^2 is 64, while 2^(3^2) would be 512.
        translationRow("power left to right", "2^3^2", "((2^3)^2)");
        // The minus binds tighter than the power: with 3 in A1 the result is (-3)^2 = 9, not -9.
        translationRow("minus before power", "-A1^2", "((-(A1+0))^2)", {"A1"});
        translationRow("plus sign dropped", "+A1", "A1", {"A1"});
        translationRow("double minus", "--2", "(-(-2))");
        translationRow("percent", "A1*50%", "((A1+0)*(50/100))", {"A1"});
        translationRow("percent twice", "5%%", "((5/100)/100)");
        // ixion reads a text cell as 0 in these, and fails it only under "+" and "-".
        translationRow("cells in a product", "A1*B1/2", "(((A1+0)*(B1+0))/2)", {"A1", "B1"});
        translationRow("cells in a power", "A1^B1", "((A1+0)^(B1+0))", {"A1", "B1"});
        translationRow("minus of a cell", "-A1", "(-(A1+0))", {"A1"});
        translationRow("percent of a cell", "A1%", "((A1+0)/100)", {"A1"});
        // The plus or minus already makes a text cell fail here, so no "+0" is added to the cells.
        translationRow("cells in a sum untouched", "A1+B1-C1", "(A1+B1-C1)", {"A1", "B1", "C1"});
        translationRow("product of a call untouched", "СУММ(A1)*2", "(SUM(A1)*2)", {"A1"});
        // The inner pair is the one typed, the next belongs to the sum and the outermost to the
        // product.
        translationRow("brackets kept", "(1+2)*3", "(((1+2))*3)");
        translationRow("concatenation below sum", "1+2&\"x\"", "((1+2)&\"x\")");
        translationRow("quoted text untouched", "\"СУММ(А1;2,5)\"", "\"СУММ(А1;2,5)\"");
        translationRow("comparison", "A1>=1", "(A1>=1)", {"A1"}, true);
        // The flag tells that the outermost operation is a comparison, even through brackets; used
        // as a factor, as in (1<2)*3, it no longer counts.
        translationRow("comparison last", "1+1=2", "((1+1)=2)", {}, true);
        translationRow("comparison in brackets", "(A1<>B1)", "((A1<>B1))", {"A1", "B1"}, true);
        translationRow("comparison as a number", "(1<2)*3", "(((1<2))*3)", {}, false);
        translationRow("lower case", "a1+b2", "(A1+B2)", {"A1", "B2"});
        translationRow("cyrillic letters", "В1+А1*с2", "(B1+((A1+0)*(C2+0)))", {"B1", "A1", "C2"});
        translationRow("absolute", "$A$1+A$2+$B3", "(A1+A2+B3)", {"A1", "A2", "B3"});
        translationRow("range row by row", "СУММ(A1:B2)", "SUM(A1:B2)", {"A1", "B1", "A2", "B2"});
        translationRow("reversed range", "СУММ(B2:A1)", "SUM(A1:B2)", {"A1", "B1", "A2", "B2"});
        // The grid ends at D5, so C4:Z100 shrinks to C4:D5 and four cells are read.
        translationRow("range cut to the grid", "СУММ(C4:Z100)", "SUM(C4:D5)",
                       {"C4", "D4", "C5", "D5"});
        // With no cell inside the grid the range shrinks to its first corner, which is blank, and
        // nothing is listed as read.
        translationRow("range past the grid", "СУММ(E1:F2)", "SUM(E1)");
        translationRow("cell past the grid", "Z100+1", "(Z100+1)");
        translationRow("semicolons", "СУММ(A1;2;3,5)", "SUM(A1,2,3.5)", {"A1"});
        // After a cell name the comma parts arguments; inside a number, as in 3,5 above, it is the
        // decimal mark.
        translationRow("english commas", "sum(A1,2)", "SUM(A1,2)", {"A1"});
        translationRow("english name", "Sum(1)", "SUM(1)");
        translationRow("nested", "СУММ(СУММ(1;2);3)", "SUM(SUM(1,2),3)");
        // AVERAGE counts the numbers itself, MAX and MIN get a range's cells one by one.
        translationRow("average of numbers", "СРЗНАЧ(1;2)", "(SUM(1,2)/(COUNTA(1,2)))");
        translationRow("max of numbers", "МАКС(1;2)", "MAX(1,2)");
        // The repeated difference counts the numbers: 7 in A1 gives 1-0=1 and MIN(7), a blank
        // gives 0-0=0 and the result 0. A cell that is not counted is replaced by the huge
        // constant so that it cannot be the smallest.
        translationRow("min of a cell", "мин(A1)",
                       "IF((COUNTA(A1)-(A1>100000000000000000000))=0,0,"
                       "MIN(IF(COUNTA(A1)-(A1>100000000000000000000),A1,100000000000000000000)))",
                       {"A1"});
        translationRow("max of blanks past the grid", "МАКС(E1:F2)", "0");
        // A sum stays flat however long: ixion reads it without going deeper at each term.
        translationRow("flat sum of 16,000 terms", "1" + QString("+1").repeated(15999),
                       QStringLiteral("(1") + QString("+1").repeated(15999) + u')');
        // Each further factor wraps the product so far: 2*1*1 becomes ((2*1)*1). Sixty-five
        // factors have 64 operators, the deepest nesting accepted.
        translationRow("product of 65 factors", "2" + QString("*1").repeated(64),
                       QString(64, u'(') + "2" + QString("*1)").repeated(64));
        translationRow("64 levels of brackets", QString(64, u'(') + "1" + QString(64, u')'),
                       QString(64, u'(') + "1" + QString(64, u')'));
    }

    void translations()
    {
        QFETCH(QString, formula);
        QFETCH(QString, ixion);
        QFETCH(QStringList, precedents);
        QFETCH(bool, comparison);

        // A good translation has errorAt at -1, since 0 is a real position.
        const FormulaTranslation translation = kTranslator.translate(formula);
        QVERIFY(translation.isFormula());
        QCOMPARE(translation.errorAt, -1);
        QCOMPARE(translation.formula, ixion);
        QCOMPARE(names(translation.precedents), precedents);
        QCOMPARE(translation.comparison, comparison);
    }

    // Where the text stops being a formula, counted from the character after "=".
    void errors_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<qsizetype>("at");

        errorRow("nothing", "", 0);
        // Spaces are skipped first, so the missing operand is reported at the end of the text.
        errorRow("spaces only", "   ", 3);
        errorRow("missing operand", "1+", 2);
        errorRow("two operators", "2**3", 2);
        errorRow("unknown character", "A1#", 2);
        // The place is where the second operand starts, not the space before it.
        errorRow("two operands", "A1 A2", 3);
        errorRow("extra bracket", "1+2)", 3);
        errorRow("open bracket", "(1+2", 4);
        errorRow("open call", "СУММ(", 5);
        errorRow("call without arguments", "СУММ()", 5);
        errorRow("unclosed call", "СУММ(A1", 7);
        errorRow("empty argument", "СУММ(1;)", 7);
        errorRow("unknown function", "1+КОРЕНЬ(4)", 2);
        errorRow("function ixion lacks", "SQRT(4)", 0);
        errorRow("unknown name", "Итого+1", 0);
        // These limits are the spreadsheet's own, row 1048576 and column XFD, not those of the
        // small grid: Z100 above is accepted.
        errorRow("past the last row", "1+A1048577", 2);
        errorRow("past the last column", "XFE1", 0);
        errorRow("row zero", "A0", 0);
        errorRow("range without an end", "A1:", 3);
        errorRow("range to a number", "A1:1", 3);
        // A1:B2 is complete, so the second colon, at 5, is what does not belong.
        errorRow("range of ranges", "A1:B2:C3", 5);
        // An unclosed quote is reported where it opens, unlike an open bracket, which is reported
        // at the end.
        errorRow("unclosed quote", "1&\"abc", 2);
        errorRow("doubled quote", "\"a\"\"b\"", 3);
        errorRow("name as an operand", "СУММ", 0);
        // Deeper than a spreadsheet allows: refused where the 65th level opens.
        errorRow("3,000 levels of brackets", QString(3000, u'(') + "1" + QString(3000, u')'), 64);
        errorRow("30,000 minus signs", QString(30000, u'-') + "1", 64);
        // The n-th "*" stands at 2n-1, so the 65th, one level too many, is at 129.
        errorRow("product of 66 factors", "2" + QString("*1").repeated(65), 129);
        errorRow("calls 100 deep", QString("СУММ(").repeated(100) + "1" + QString(100, u')'),
                 64 * 5);
    }

    void errors()
    {
        QFETCH(QString, formula);
        QFETCH(qsizetype, at);

        // A refused text must leave no partial formula or cell list behind.
        const FormulaTranslation translation = kTranslator.translate(formula);
        QVERIFY(!translation.isFormula());
        QCOMPARE(translation.errorAt, at);
        QVERIFY(translation.formula.isEmpty());
        QVERIFY(translation.precedents.isEmpty());
    }

    void cellNames_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << 0 << 0 << "A1";
        QTest::newRow("last letter") << 25 << 9 << "Z10";
        QTest::newRow("two letters") << 26 << 0 << "AA1";
        // One letter covers columns 0 to 25 and two letters the next 26*26 = 676, so ZZ is 25+676
        // = 701.
        QTest::newRow("last of two letters") << 701 << 0 << "ZZ1";
        QTest::newRow("last column") << 16383 << 1048575 << "XFD1048576";
    }

    void cellNames()
    {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, name);
        QCOMPARE(FormulaTranslator::cellName(column, row), name);
    }
};

QTEST_GUILESS_MAIN(TestFormulaTranslator)
#include "tst_formulatranslator.moc"
