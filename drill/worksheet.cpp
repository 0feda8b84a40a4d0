#include "worksheet.h"

Worksheet::Worksheet() : m_cells(kColumns * kRows) {}

qsizetype Worksheet::indexOf(int column, int row)
{
    Q_ASSERT(column >= 0 && column < kColumns && row >= 0 && row < kRows);
    return qsizetype(column) * kRows + row;
}

QString Worksheet::text(int column, int row) const
{
    return m_cells.at(indexOf(column, row));
}

void Worksheet::setText(int column, int row, const QString &text)
{
    m_cells[indexOf(column, row)] = text;
}

int Worksheet::filledCount(int column, int firstRow, int lastRow) const
{
    int count = 0;
    for (int row = firstRow; row <= lastRow; ++row)
        count += isFilled(column, row) ? 1 : 0;
    return count;
}
