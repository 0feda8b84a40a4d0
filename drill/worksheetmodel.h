#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QPoint>

class TaskScript;

// The worksheet's cells as the grid shows them, read from the task being played: what each cell
// shows and how, and what its editor opens with. A finished edit goes to the task as typed.
// After a button press the window tells the model which cells changed, and only those repaint.
class WorksheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit WorksheetModel(TaskScript *script, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The grid's font and the room a cell's text has in it: a number wider than that is shown
    // as a row of "#", as spreadsheets do, rather than with its first digits cut off.
    void setTextRoom(const QFont &font, int pixels);

    void cellsChanged(const QList<QPoint> &cells);

    // "B4", as the headers beside the grid name the cell.
    static QString address(int column, int row);

private:
    QString shownText(int column, int row) const;

    TaskScript *m_script;
    QFont m_font;
    int m_room = 0;
};
