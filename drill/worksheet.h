#pragma once

#include <QList>
#include <QString>

// The texts of the worksheet's cells, addressed by grid column and grid row from 0.
// Sheet column A is grid column 0 and sheet row n is grid row n - 1.
class Worksheet
{
public:
    static constexpr int kColumns = 14;
    static constexpr int kRows = 18;

    Worksheet();

    QString text(int column, int row) const;
    void setText(int column, int row, const QString &text);

    // A cell counts as filled by any text at all, a lone space included.
    bool isFilled(int column, int row) const { return !text(column, row).isEmpty(); }
    int filledCount(int column, int firstRow, int lastRow) const;

    // Where a cell stands in a list of the sheet's cells, row by row.
    static qsizetype indexOf(int column, int row);

private:
    QList<QString> m_cells;
};
