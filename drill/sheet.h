#pragma once

#include <QtGlobal>

// The worksheet's size. Cells are addressed by grid column and grid row from 0: sheet column A
// is grid column 0 and sheet row n is grid row n - 1.
namespace Sheet {

constexpr int kColumns = 14;
constexpr int kRows = 18;

inline bool contains(int column, int row)
{
    return column >= 0 && column < kColumns && row >= 0 && row < kRows;
}

// Where a cell stands in a list of the sheet's cells, column by column.
inline qsizetype indexOf(int column, int row)
{
    Q_ASSERT(contains(column, row));
    return qsizetype(column) * kRows + row;
}

} // namespace Sheet
