#pragma once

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

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QWidget> m_editor;
};
