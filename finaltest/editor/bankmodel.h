#pragma once

#include "questionbank.h"

#include <QAbstractTableModel>
#include <QList>

// The editor's grid over the bank: one row per record in ascending number, fetched page by page
// as the view scrolls, so that a large bank opens as fast as a small one. The current row is the
// bank's current record; a record begun by append() is shown as the last row until it is stored
// or dropped. The pending record and its rule are the bank's: every change goes through this
// model, which passes it on and then shows what the bank did. Operations that fail throw
// BankError and leave the rows as the bank left them.
class BankModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    // Characters of a text the grid shows in a cell; a longer one is cut, with an ellipsis, so
    // that a huge text costs no more to lay out than a line.
    static constexpr int kShownCharacters = 300;

    explicit BankModel(QuestionBank &bank, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // In-place editing of the current row; a failure is reported through failed().
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Shows the bank as it is after open(): the first page, the first record current.
    void reload();
    // Shows nothing, for a closed bank.
    void clear();

    // The row of the bank's current record, or -1 when it has none.
    int currentRow() const { return m_currentRow; }
    bool isNewRow(int row) const { return m_showsNewRow && row == int(m_rows.size()); }
    bool isLastRow(int row) const { return row == rowCount() - 1 && !canFetchMore({}); }

    // Makes the record of that row current, storing or dropping a pending record first.
    void moveTo(int row);
    // Starts a new record as the last row, storing or dropping a pending record first.
    void append();
    // Stores the pending record if a value of it was changed, drops it if none was.
    void settle() { show(m_bank.settle()); }
    void setValue(Field field, const QString &text);
    // Stores the pending record; the row stays current and shows the bank's number.
    void post();
    // Drops the pending record: a new row goes away, a changed one shows its stored values.
    void cancel();
    // Removes the current record; the row after it (or before it, at the end) becomes current.
    void removeCurrent();

signals:
    // A fault met where no caller can take an exception: fetching rows, editing in the grid.
    void failed(const QString &text);

private:
    enum Marker { None, Current, Edited, New };

    // Brings the rows in step with what the bank did to its pending record.
    void show(QuestionBank::Settled settled);
    void setCurrentRow(int row);
    // The row of the stored record of that number, or -1.
    int rowOf(qint64 nomer) const;
    void refreshRow(int row);
    Marker markerOf(int row) const;
    const QuestionRecord &recordAt(int row) const;

    QuestionBank &m_bank;
    // Rows 0 .. m_headCount - 1 came page by page from the start of the bank; the rows after
    // them are records stored here since, whose numbers are above everything not yet fetched.
    QList<QuestionRecord> m_rows;
    int m_headCount = 0;
    bool m_headComplete = true;
    // Whether the view has the bank's new record as its last row.
    bool m_showsNewRow = false;
    int m_currentRow = -1;
};
