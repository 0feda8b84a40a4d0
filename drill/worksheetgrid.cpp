#include "worksheetgrid.h"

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

// Where a computed cell keeps what the student typed, apart from what it shows.
constexpr int kTypedRole = Qt::UserRole + 1;

// "B4", as the headers beside the grid name the cell.
QString cellAddress(int column, int row)
{
    return QChar(char16_t(u'A' + column)) + QString::number(row + 1);
}

// A cell of the worksheet. A screen reader reads it by its address and what it shows, "B4 1000",
// or "C5" alone when it is empty: the grid's own headers are hidden behind the window's header
// panels, so the view names no cell itself. On a worksheet with formulas the cell shows its
// value, and its editor gets what was typed.
class WorksheetCell : public QTableWidgetItem
{
public:
    QTableWidgetItem *clone() const override { return new WorksheetCell(*this); }

    QVariant data(int role) const override
    {
        if (role == Qt::EditRole && computes())
            return QTableWidgetItem::data(kTypedRole);
        if (role != Qt::AccessibleTextRole || !tableWidget())
            return QTableWidgetItem::data(role);
        const QString shown = QTableWidgetItem::data(Qt::DisplayRole).toString();
        const QString address = cellAddress(column(), row());
        return shown.isEmpty() ? address : address + QLatin1Char(' ') + shown;
    }
    void setData(int role, const QVariant &value) override
    {
        QTableWidgetItem::setData(role == Qt::EditRole && computes() ? kTypedRole : role, value);
    }

private:
    bool computes() const
    {
        const auto grid = static_cast<const WorksheetGrid *>(tableWidget());
        return grid && grid->computesCells();
    }
};

} // namespace

WorksheetGrid::WorksheetGrid(QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(Worksheet::kColumns);
    setRowCount(Worksheet::kRows);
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
    setItemPrototype(new WorksheetCell);
    // Every cell has its item from the start, so that an empty one is named too.
    for (int column = 0; column < Worksheet::kColumns; ++column) {
        for (int row = 0; row < Worksheet::kRows; ++row)
            setItem(row, column, new WorksheetCell);
    }
    // The grid's description follows the current cell.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        setAccessibleDescription(row < 0 ? QString() : cellAddress(column, row));
    });
    setCurrentCell(0, 0);
}

Worksheet WorksheetGrid::cells() const
{
    Worksheet sheet;
    for (int column = 0; column < Worksheet::kColumns; ++column) {
        for (int row = 0; row < Worksheet::kRows; ++row) {
            if (const QTableWidgetItem *cell = item(row, column))
                sheet.setText(column, row, cell->text());
        }
    }
    return sheet;
}

void WorksheetGrid::setCells(const Worksheet &sheet)
{
    for (int column = 0; column < Worksheet::kColumns; ++column) {
        for (int row = 0; row < Worksheet::kRows; ++row) {
            const QString text = sheet.text(column, row);
            if (QTableWidgetItem *cell = item(row, column))
                cell->setText(text);
            else if (!text.isEmpty()) {
                cell = itemPrototype()->clone();
                cell->setText(text);
                setItem(row, column, cell);
            }
        }
    }
}

void WorksheetGrid::computeCells()
{
    m_computes = true;
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *cell) {
        if (!m_showing)
            emit cellTyped(cell->column(), cell->row(), cell->data(Qt::EditRole).toString());
    });
}

void WorksheetGrid::showCell(int column, int row, const QString &typed, const QString &shown,
                             const CellLook &look, bool number)
{
    QTableWidgetItem *cell = item(row, column);
    if (!cell && typed.isEmpty())
        return;
    m_showing = true;
    if (!cell) {
        cell = itemPrototype()->clone();
        setItem(row, column, cell);
    }
    // What was typed is what the editor opens with: a formula AutoSum put in included.
    cell->setData(Qt::EditRole, typed);
    QFont font = this->font();
    font.setBold(look.bold);
    font.setItalic(look.italic);
    font.setUnderline(look.underline);
    // A cell in the grid's own font keeps none of its own: painting a font of the cell's costs
    // a lookup for every cell, every time the grid is drawn.
    if (look.bold || look.italic || look.underline)
        cell->setFont(font);
    else
        cell->setData(Qt::FontRole, QVariant());
    // A number too wide for its cell is shown as a row of "#", as spreadsheets do, rather than
    // with its first digits cut off.
    const QFontMetrics metrics(font);
    const int room = columnWidth(column) - kCellMargins;
    cell->setData(Qt::DisplayRole, number && metrics.horizontalAdvance(shown) > room
                                       ? QString(room / metrics.horizontalAdvance(QLatin1Char('#')),
                                                 QLatin1Char('#'))
                                       : shown);
    // Numbers stand at the right of their cells, text at the left, as in a spreadsheet.
    cell->setTextAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    m_showing = false;
}

CellRange WorksheetGrid::selection() const
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty())
        return {currentColumn(), currentRow(), currentColumn(), currentRow()};
    const QTableWidgetSelectionRange &range = ranges.first();
    return {range.leftColumn(), range.topRow(), range.rightColumn(), range.bottomRow()};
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
    QTableWidget::keyPressEvent(event);
}
