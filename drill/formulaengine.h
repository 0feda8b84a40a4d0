#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

// The worksheet's cells as the student typed them and as they are shown, formulas computed by
// the ixion formula engine. Cells are addressed as in Sheet: grid column and row from 0.
class FormulaEngine
{
public:
    FormulaEngine();
    ~FormulaEngine();

    FormulaEngine(const FormulaEngine &) = delete;
    FormulaEngine &operator=(const FormulaEngine &) = delete;

    // Makes the formula engine's sheet now, rather than at the first cell typed; it takes some
    // milliseconds, best spent once the window is on screen.
    void prepare();

    // What the student typed into a cell: empty (clears it), a number, a formula starting with "=",
    // or any other text. Recalculates every cell that depends on it.
    // Returns the cell itself, always first, then every other cell whose shown text changed, as
    // QPoint(column, row); nothing for a cell outside the grid.
    QList<QPoint> setTyped(int column, int row, const QString &typed);
    QString typed(int column, int row) const;

    // What the cell shows: a number in Russian notation, text as typed, a formula's value, or
    // the spreadsheet's error text.
    QString shown(int column, int row) const;

    // The cell's numeric value: a typed number or a formula's numeric result; nothing otherwise.
    std::optional<double> number(int column, int row) const;
    bool isFormula(int column, int row) const;

    // The formula the AutoSum button puts into a cell: "=СУММ(B1:B5)" over the unbroken run of
    // number cells directly above it, or if there is none, directly to its left; empty when
    // neither exists.
    QString autoSumFormula(int column, int row) const;

private:
    struct Private;
    std::unique_ptr<Private> m_impl;
};
