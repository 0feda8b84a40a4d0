#include "formulaengine.h"
#include "fuzzcheck.h"
#include "sheet.h"

#include <QStringList>

namespace {

// The sheet the formulas are typed on: numbers, a text, an error and formulas of their own.
struct Typed
{
    int column;
    int row;
    const char *text;
};

constexpr Typed kSheet[] = {
    {0, 0, "2"},
    {0, 1, "4"},
    {0, 2, "6"},
    {0, 4, "текст"},
    {1, 0, "1,5"},
    {2, 0, "-5"},
    {2, 1, "-2"},
    {4, 0, "=1/0"},
    {5, 1, "=\"да\""},
    {5, 2, "=A1*5"},
    {6, 0, "=СУММ(H1:H4)"},
};

// Input lines go into column H, one a cell from H1 to H4 and then again from H1, so that a cell
// is retyped, or cleared by an empty line; they may refer to each other and to themselves. The
// sheet is made anew for each input, so that a failure is the input's own.
constexpr int kColumn = 7;
constexpr int kCells = 4;
constexpr int kLines = 12;

} // namespace

// Formulas typed into the worksheet, computed by ixion: every cell shows something, and the
// cells that changed are told with the typed one first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCheck::require;
    FormulaEngine engine;
    for (const Typed &cell : kSheet)
        engine.setTyped(cell.column, cell.row, QString::fromUtf8(cell.text));
    const QStringList lines =
        QString::fromUtf8(FuzzCheck::bytesOf(data, size)).split(u'\n').mid(0, kLines);
    for (int i = 0; i < lines.size(); ++i) {
        const int row = i % kCells;
        const QList<QPoint> changed = engine.setTyped(kColumn, row, lines[i]);
        require(!changed.isEmpty() && changed.first() == QPoint(kColumn, row),
                "the typed cell comes first among the changed", lines[i]);
        for (const QPoint &cell : changed)
            require(Sheet::contains(cell.x(), cell.y()), "a changed cell lies on the sheet");
        require(engine.typed(kColumn, row) == lines[i], "a cell keeps what was typed", lines[i]);
        (void)engine.shown(kColumn, row);
        (void)engine.number(kColumn, row);
        (void)engine.autoSumFormula(kColumn, row + kCells);
    }
    (void)engine.shown(6, 0);
    return 0;
}
