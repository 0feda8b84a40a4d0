#include "worksheetgrid.h"

#include "worksheetmodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kColumnWidth = 64;
constexpr int kRowHeight = 24;
constexpr int kGridLine = 1;
// What the cell's painting leaves free on both sides of its text together.
constexpr int kCellMargins = 8;

// Remembers the editor it opens, so that a button pressed in the middle of an edit can take the
// text typed so far; paints the current cell unhighlighted inside a selected range, as
// spreadsheets do.
class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(QPointer<QWidget> *editor, QObject *parent)
        : QStyledItemDelegate(parent), m_editor(editor)
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        *m_editor = editor;
        return editor;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        const auto view = qobject_cast<const QAbstractItemView *>(option.widget);
        if (view && view->currentIndex() == index && (cell.state & QStyle::State_Selected)) {
            // The view has already laid the selection's colour under the cell.
            painter->fillRect(cell.rect, cell.palette.brush(QPalette::Base));
            cell.state &= ~QStyle::State_Selected;
        }
        QStyledItemDelegate::paint(painter, cell, index);
    }

private:
    QPointer<QWidget> *m_editor;
};

} // namespace

WorksheetGrid::WorksheetGrid(QWidget *parent) : QTableView(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A section of a table view holds the grid line after its cell.
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsMovable(false);
    }
    horizontalHeader()->setDefaultSectionSize(kColumnWidth + kGridLine);
    verticalHeader()->setDefaultSectionSize(kRowHeight + kGridLine);

    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(ScrollPerItem);
    setVerticalScrollMode(ScrollPerItem);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setTabKeyNavigation(false);
    setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setItemDelegate(new CellDelegate(&m_editor, this));
}

void WorksheetGrid::setWorksheet(WorksheetModel *model)
{
    model->setTextRoom(font(), kColumnWidth + kGridLine - kCellMargins);
    setModel(model);
    // The grid's description follows the current cell.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                setAccessibleDescription(
                    current.isValid() ? WorksheetModel::address(current.column(), current.row())
                                      : QString());
            });
    setCurrentIndex(model->index(0, 0));
}

CellRange WorksheetGrid::selection() const
{
    const QItemSelection ranges = selectionModel()->selection();
    if (ranges.isEmpty())
        return {currentColumn(), currentRow(), currentColumn(), currentRow()};
    const QItemSelectionRange &range = ranges.first();
    return {range.left(), range.top(), range.right(), range.bottom()};
}

void WorksheetGrid::commitEdit()
{
    if (state() != EditingState || !m_editor)
        return;
    QWidget *editor = m_editor;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void WorksheetGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter opens the cell like F2; while editing it reaches here from the editor, which the
    // delegate is already closing, and the current cell stays put.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != EditingState && currentIndex().isValid()) {
        edit(currentIndex(), EditKeyPressed, event);
        return;
    }
    QTableView::keyPressEvent(event);
}
