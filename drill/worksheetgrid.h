#pragma once

#include "taskdescription.h"

#include <QPointer>
#include <QTableView>

class WorksheetModel;

// The worksheet's grid of cells, with the keys of a spreadsheet: typing replaces the current
// cell's text, F2 or Enter opens it for editing, Enter ends the edit and leaves the current cell
// where it is, Tab leaves the grid.
class WorksheetGrid : public QTableView
{
    Q_OBJECT
public:
    explicit WorksheetGrid(QWidget *parent = nullptr);

    // Shows the model's cells, which fit the grid's font.
    void setWorksheet(WorksheetModel *model);

    int currentColumn() const { return currentIndex().column(); }
    int currentRow() const { return currentIndex().row(); }

    bool isEditing() const { return state() == EditingState; }
    // Ends an edit in progress, keeping what has been typed so far.
    void commitEdit();

    // The selected cells, or the current cell where nothing is selected.
    CellRange selection() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QWidget> m_editor;
};
