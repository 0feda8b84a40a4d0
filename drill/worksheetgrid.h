#pragma once

#include "taskscript.h"
#include "worksheet.h"

#include <QPointer>
#include <QTableWidget>

// The worksheet's grid of cells, with the keys of a spreadsheet: typing replaces the current
// cell's text, F2 or Enter opens it for editing, Enter ends the edit and leaves the current cell
// where it is, Tab leaves the grid.
class WorksheetGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit WorksheetGrid(QWidget *parent = nullptr);

    Worksheet cells() const;
    void setCells(const Worksheet &sheet);

    bool isEditing() const { return state() == EditingState; }
    // Ends an edit in progress, keeping what has been typed so far.
    void commitEdit();

    // From now on each cell shows what showCell() gives it and is edited as the student typed
    // it, a formula as a formula; every finished edit is told by cellTyped().
    void computeCells();
    bool computesCells() const { return m_computes; }
    void showCell(int column, int row, const QString &typed, const QString &shown,
                  const CellLook &look, bool number);
    // The selected cells, or the current cell where nothing is selected.
    CellRange selection() const;

signals:
    void cellTyped(int column, int row, const QString &typed);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QWidget> m_editor;
    // Set while the grid itself puts a value into a cell.
    bool m_showing = false;
    bool m_computes = false;
};
