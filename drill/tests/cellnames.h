#pragma once

#include "sheet.h"

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>

// Cells named as on the sheet: "A1" is grid column 0, row 0. The grid's last column and row,
// which carry no header, are named on as "N" and "18".
struct CellName
{
    int column = 0;
    int row = 0;
};

inline CellName cellName(const QString &name)
{
    return {name.at(0).unicode() - u'A', name.mid(1).toInt() - 1};
}

// The texts of a sheet's cells, for comparing what a grid shows with what is expected.
class SheetTexts
{
public:
    SheetTexts() : m_texts(Sheet::kColumns * Sheet::kRows) {}
    QString text(int column, int row) const { return m_texts.at(Sheet::indexOf(column, row)); }
    void setText(int column, int row, const QString &text)
    {
        m_texts[Sheet::indexOf(column, row)] = text;
    }

private:
    QList<QString> m_texts;
};

// A sheet written as "B10=1000" entries.
inline SheetTexts sheetOf(const QStringList &entries)
{
    SheetTexts sheet;
    for (const QString &entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const CellName cell = cellName(entry.left(eq));
        sheet.setText(cell.column, cell.row, entry.mid(eq + 1));
    }
    return sheet;
}

// What a worksheet's cells show.
inline SheetTexts sheetOf(const QAbstractItemModel *cells)
{
    SheetTexts sheet;
    for (int row = 0; row < Sheet::kRows; ++row) {
        for (int column = 0; column < Sheet::kColumns; ++column)
            sheet.setText(column, row, cells->index(row, column).data().toString());
    }
    return sheet;
}

// The filled cells of a sheet in the same notation, for readable failures.
inline QStringList entriesOf(const SheetTexts &sheet)
{
    QStringList entries;
    for (int row = 0; row < Sheet::kRows; ++row) {
        for (int column = 0; column < Sheet::kColumns; ++column) {
            if (!sheet.text(column, row).isEmpty())
                entries << QStringLiteral("%1%2=%3")
                               .arg(QChar(u'A' + column))
                               .arg(row + 1)
                               .arg(sheet.text(column, row));
        }
    }
    return entries;
}

// Column A or B, rows 1 to 10, each holding the text made from its row number.
inline QStringList columnOf(QChar letter, const QString &pattern, int lastRow = 10)
{
    QStringList entries;
    for (int row = 1; row <= lastRow; ++row)
        entries << QStringLiteral("%1%2=").arg(letter).arg(row) + pattern.arg(row);
    return entries;
}

// Column B, rows 1 to lastRow, holding the amounts 1000, 2000 and so on.
inline QStringList amounts(int lastRow = 10)
{
    QStringList entries;
    for (int row = 1; row <= lastRow; ++row)
        entries << QStringLiteral("B%1=%2").arg(row).arg(row * 1000);
    return entries;
}
