#include "bankmodel.h"

#include "examtexts.h"

#include <algorithm>

BankModel::BankModel(QuestionBank &bank, QObject *parent)
    : QAbstractTableModel(parent), m_bank(bank)
{}

int BankModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size()) + (m_showsNewRow ? 1 : 0);
}

int BankModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kFieldCount;
}

const QuestionRecord &BankModel::recordAt(int row) const
{
    // The record being edited or begun shows what the bank holds for it, not what is stored.
    if (row == m_currentRow && m_bank.isPending())
        return m_bank.current();
    return m_rows.at(row);
}

QVariant BankModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Field field = Field(index.column());
    const QuestionRecord &record = recordAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (field == Field::Nomer)
            return isNewRow(index.row()) ? QVariant() : QVariant(record.nomer);
        if (role == Qt::DisplayRole && record.value(field).size() > kShownCharacters)
            return cutToCharacters(record.value(field), kShownCharacters) + QChar(u'…');
        return record.value(field);
    case Qt::TextAlignmentRole:
        if (field == Field::Nomer)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

BankModel::Marker BankModel::markerOf(int row) const
{
    if (row != m_currentRow)
        return None;
    if (isNewRow(row))
        return New;
    return m_bank.isPending() ? Edited : Current;
}

QVariant BankModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < kFieldCount)
            return QString::fromUtf8(kFields[size_t(section)].title);
        return QVariant();
    }
    // The record indicator: where the cursor is, and whether that record is being changed.
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (markerOf(section)) {
    case Current:
        return QStringLiteral("▶");
    case Edited:
        return QStringLiteral("✎");
    case New:
        return QStringLiteral("*");
    case None:
        break;
    }
    return QString();
}

Qt::ItemFlags BankModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (Field(index.column()) != Field::Nomer)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool BankModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An editor still open when the window closes has nothing left to write to.
    if (!index.isValid() || role != Qt::EditRole || Field(index.column()) == Field::Nomer ||
        !m_bank.isOpen())
        return false;
    // A text longer than its field keeps (another program wrote it) is cut only when a new
    // value is typed over it, not when its cell editor is merely opened and closed.
    const Field field = Field(index.column());
    const QString shown = data(index, Qt::EditRole).toString();
    if (value.toString() == shown && cutToCharacters(shown, fieldInfo(field).size) != shown)
        return true;
    try {
        moveTo(index.row());
        setValue(field, value.toString());
    } catch (const BankError &e) {
        emit failed(e.text());
        return false;
    }
    return true;
}

bool BankModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_headComplete && m_bank.isOpen();
}

void BankModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const std::optional<qint64> after =
        m_headCount > 0 ? std::optional(m_rows.at(m_headCount - 1).nomer) : std::nullopt;
    QList<QuestionRecord> page;
    try {
        page = m_bank.reader().recordsAfter(after, kPageSize);
    } catch (const BankError &e) {
        m_headComplete = true; // no retry on every scroll step; reopening the window reloads
        emit failed(e.text());
        return;
    }
    bool complete = page.size() < kPageSize;
    if (m_headCount < m_rows.size()) {
        // The pages have caught up with the records stored here, which are shown already.
        const qint64 tailStart = m_rows.at(m_headCount).nomer;
        const auto reached = std::find_if(
            page.begin(), page.end(), [tailStart](const auto &r) { return r.nomer >= tailStart; });
        if (reached != page.end()) {
            page.erase(reached, page.end());
            complete = true;
        }
    }
    m_headComplete = complete;
    if (page.isEmpty())
        return;

    const int first = m_headCount;
    const int count = int(page.size());
    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_rows.insert(first, count, QuestionRecord());
    std::copy(page.begin(), page.end(), m_rows.begin() + first);
    m_headCount += count;
    if (m_currentRow >= first)
        m_currentRow += count;
    endInsertRows();
}

void BankModel::reload()
{
    QList<QuestionRecord> page;
    if (m_bank.isOpen())
        page = m_bank.reader().recordsAfter(std::nullopt, kPageSize);
    beginResetModel();
    m_rows = page;
    m_headCount = int(page.size());
    m_headComplete = page.size() < kPageSize;
    m_showsNewRow = false;
    m_currentRow = m_bank.isOpen() && m_bank.hasCurrent() ? rowOf(m_bank.current().nomer) : -1;
    endResetModel();
}

void BankModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_headCount = 0;
    m_headComplete = true;
    m_showsNewRow = false;
    m_currentRow = -1;
    endResetModel();
}

void BankModel::setCurrentRow(int row)
{
    const int old = m_currentRow;
    m_currentRow = row;
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0)
        emit headerDataChanged(Qt::Vertical, row, row);
}

void BankModel::refreshRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, 0), index(row, kFieldCount - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

int BankModel::rowOf(qint64 nomer) const
{
    // The fetched pages and the records stored here since are both in ascending number, and
    // every record stored here numbers above the pages.
    const auto found = std::lower_bound(m_rows.cbegin(), m_rows.cend(), nomer,
                                        [](const auto &r, qint64 n) { return r.nomer < n; });
    return found != m_rows.cend() && found->nomer == nomer ? int(found - m_rows.cbegin()) : -1;
}

void BankModel::show(QuestionBank::Settled settled)
{
    using enum QuestionBank::Settled;
    switch (settled) {
    case Nothing:
        return;
    case StoredNew:
        m_rows.append(m_bank.current()); // the new row keeps its place and now has its number
        m_showsNewRow = false;
        break;
    case StoredChange:
        m_rows[m_currentRow] = m_bank.current();
        break;
    case DroppedChange:
        break;
    case DroppedNew: {
        const int row = int(m_rows.size());
        beginRemoveRows(QModelIndex(), row, row);
        m_showsNewRow = false;
        m_currentRow = -1;
        endRemoveRows();
        // The bank is back on the record that was current before the new one.
        setCurrentRow(m_bank.hasCurrent() ? rowOf(m_bank.current().nomer) : -1);
        return;
    }
    }
    refreshRow(m_currentRow);
}

void BankModel::moveTo(int row)
{
    if (row == m_currentRow || row < 0 || row >= rowCount() || isNewRow(row))
        return;
    // Settling never moves the rows above the new row, so `row` still names the same record.
    const qint64 nomer = m_rows.at(row).nomer;
    show(m_bank.settle());
    if (!m_bank.locate(nomer))
        throw BankError(QStringLiteral("Вопрос № %1 уже удалён из банка.").arg(nomer));
    setCurrentRow(row);
}

void BankModel::append()
{
    show(m_bank.settle());
    m_bank.append();
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_showsNewRow = true;
    endInsertRows();
    setCurrentRow(row);
}

void BankModel::setValue(Field field, const QString &text)
{
    if (field == Field::Otvet) {
        // A letter typed in either case or alphabet is stored as the rule wants it.
        const QString letter = answerLetter(text).value_or(text);
        if (fieldFault(Field::Otvet, letter))
            throw BankError(ExamTexts::kAnswerLetterOnly);
        m_bank.setValue(field, letter);
        refreshRow(m_currentRow);
        return;
    }
    m_bank.setValue(field, text);
    refreshRow(m_currentRow);
}

void BankModel::post()
{
    if (!m_bank.isPending())
        return;
    const bool wasNew = m_bank.isNewRecord();
    m_bank.post();
    show(wasNew ? QuestionBank::Settled::StoredNew : QuestionBank::Settled::StoredChange);
}

void BankModel::cancel()
{
    if (!m_bank.isPending())
        return;
    const bool wasNew = m_bank.isNewRecord();
    m_bank.cancel();
    show(wasNew ? QuestionBank::Settled::DroppedNew : QuestionBank::Settled::DroppedChange);
}

void BankModel::removeCurrent()
{
    const int row = m_currentRow;
    if (row < 0)
        return;
    if (isNewRow(row)) {
        cancel();
        return;
    }
    try {
        m_bank.remove(m_rows.at(row).nomer); // drops the record's unsaved changes first
    } catch (const BankError &) {
        refreshRow(row);
        throw;
    }
    const bool wasInHead = row < m_headCount;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    if (wasInHead)
        --m_headCount;
    m_currentRow = -1;
    endRemoveRows();

    // After the last fetched row the next record by number may not have been fetched yet.
    if (wasInHead && row == m_headCount && canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
    const int next = std::min(row, int(m_rows.size()) - 1);
    if (next < 0)
        return;
    m_bank.locate(m_rows.at(next).nomer);
    setCurrentRow(next);
}
