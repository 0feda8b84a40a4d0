#include "worksheetmodel.h"

#include "sheet.h"
#include "taskscript.h"

#include <QFontMetrics>

WorksheetModel::WorksheetModel(TaskScript *script, QObject *parent)
    : QAbstractTableModel(parent), m_script(script)
{}

int WorksheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Sheet::kRows;
}

int WorksheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Sheet::kColumns;
}

Qt::ItemFlags WorksheetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void WorksheetModel::setTextRoom(const QFont &font, int pixels)
{
    m_font = font;
    m_room = pixels;
}

QString WorksheetModel::shownText(int column, int row) const
{
    const QString shown = m_script->shown(column, row);
    if (!m_script->holdsNumber(column, row))
        return shown;
    QFont font = m_font;
    const CellLook look = m_script->look(column, row);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    font.setUnderline(look.underline);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(shown) <= m_room)
        return shown;
    return QString(m_room / metrics.horizontalAdvance(QLatin1Char('#')), QLatin1Char('#'));
}

QVariant WorksheetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return shownText(column, row);
    case Qt::EditRole:
        // What was typed is what the editor opens with: a formula AutoSum put in included.
        return m_script->typed(column, row);
    case Qt::AccessibleTextRole: {
        // A screen reader reads a cell by its address and what it shows, "B4 1000", or "C5"
        // alone when it is empty: the grid's own headers are hidden behind the window's header
        // panels, so the view names no cell itself.
        const QString shown = shownText(column, row);
        const QString name = address(column, row);
        return shown.isEmpty() ? name : name + QLatin1Char(' ') + shown;
    }
    case Qt::FontRole: {
        // A cell in the grid's own font keeps none of its own: painting a font of the cell's
        // costs a lookup for every cell, every time the grid is drawn.
        const CellLook look = m_script->look(column, row);
        if (!look.bold && !look.italic && !look.underline)
            return {};
        QFont font = m_font;
        font.setBold(look.bold);
        font.setItalic(look.italic);
        font.setUnderline(look.underline);
        return font;
    }
    case Qt::TextAlignmentRole:
        // Numbers stand at the right of their cells, text at the left, as in a spreadsheet.
        return int((m_script->holdsNumber(column, row) ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    default:
        return {};
    }
}

bool WorksheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    cellsChanged(m_script->type(index.column(), index.row(), value.toString()));
    return true;
}

QString WorksheetModel::address(int column, int row)
{
    return QChar(char16_t(u'A' + column)) + QString::number(row + 1);
}

void WorksheetModel::cellsChanged(const QList<QPoint> &cells)
{
    for (const QPoint cell : cells) {
        const QModelIndex changed = index(cell.y(), cell.x());
        emit dataChanged(changed, changed);
    }
}
