#pragma once

#include <QList>
#include <QPoint>
#include <QString>

// A formula as the student typed it, after its "=", read into the text ixion parses and
// computes as a spreadsheet would.
struct FormulaTranslation
{
    // As ixion reads it; empty when the text is no formula.
    QString formula;
    // The formula's value is a truth value, shown as ИСТИНА or ЛОЖЬ.
    bool comparison = false;
    // The grid cells it refers to, as QPoint(column, row), each range's cells row by row.
    QList<QPoint> precedents;
    // Where in the text the reading stopped, when it is no formula; -1 when it is one.
    qsizetype errorAt = -1;

    bool isFormula() const { return errorAt < 0; }
};

// Reads the formulas a Russian student types: a decimal comma, ";" or "," between arguments,
// Russian or English function names, references in Latin or in the Cyrillic letters that look
// like them. Every cell past the grid of columns × rows is blank: ranges are cut to the grid.
class FormulaTranslator
{
public:
    FormulaTranslator(int columns, int rows);

    FormulaTranslation translate(const QString &formula) const;

    // "A1" for column 0, row 0: a cell as formulas name it.
    static QString cellName(int column, int row);

private:
    int m_columns;
    int m_rows;
};
