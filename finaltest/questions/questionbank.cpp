/*
 * Keeps one record of the bank in memory as a cursor and writes its changes back on demand. open()
 * builds the connection and the reader over it, and fetchCurrent() is the path by which stored
 * rows become the current record. append() and setValue() change only memory and mark the record
 * pending; post() then writes it, cancel() restores the copy in m_before, and settle() picks
 * between the two. Since first(), locate() and append() settle before they go on, at most one
 * record is pending.
 */
#include "questionbank.h"

#include "bankschema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QuestionBank::QuestionBank() = default;

QuestionBank::~QuestionBank()
{
    close();
}

BankServer::Access QuestionBank::serverAccess() const
{
    return m_readOnly ? BankServer::Access::ReadOnly : BankServer::Access::ReadWrite;
}

bool QuestionBank::isOpen() const
{
    return m_connection != nullptr;
}

// The location, the read-only flag and the timeout are taken here, so setting them on an open bank
// has no effect before it is closed and opened again.
void QuestionBank::open()
{
    if (isOpen())
        return;
    m_connection = std::make_unique<BankConnection>(
        QStringLiteral("questionbank"),
        m_readOnly ? BankSource::forReading(m_location) : BankSource::of(m_location, true),
        serverAccess(), m_readOnly ? BankFile::Access::ReadOnly : BankFile::Access::ReadWrite,
        m_busyTimeoutMs);
    m_hasCurrent = false;
    m_pending = Pending::None;
    m_modified = false;
    try {
        m_reader.emplace(*m_connection, m_textLimit);
        fetchCurrent(QStringLiteral("ORDER BY Nomer LIMIT 1"), 0);
    } catch (const BankError &) {
        // isOpen() looks only at the connection, so it must go when a later step fails; otherwise
        // the next open() would return at once without a reader or a first record.
        close();
        throw;
    }
}

void QuestionBank::close()
{
    if (!isOpen())
        return;
    // The reader holds a reference to the connection, so it goes first.
    m_reader.reset();
    m_connection.reset();
    m_hasCurrent = false;
    m_pending = Pending::None;
    m_modified = false;
}

void QuestionBank::requireOpen() const
{
    if (!isOpen())
        throw BankError(QStringLiteral("Банк вопросов не открыт."));
}

int QuestionBank::recordCount() const
{
    requireOpen();
    QSqlQuery query = m_connection->newQuery();
    if (!m_connection->exec(query, QStringLiteral("SELECT COUNT(*) FROM Test")) || !query.next())
        m_connection->fail(QStringLiteral("Не удалось сосчитать вопросы банка."),
                           query.lastError());
    return query.value(0).toInt();
}

void QuestionBank::setTextLimit(int characters)
{
    for (const FieldInfo &field : kFields)
        Q_ASSERT(characters == 0 || characters > field.size);
    m_textLimit = characters;
}

// `number` is bound only when the clause has a placeholder; other callers pass 0. When no row
// matches, the current record stays as it was, which locate() relies on and which first() and
// remove() have to clear themselves.
bool QuestionBank::fetchCurrent(const QString &where, qint64 number)
{
    const QList<QuestionRecord> found = m_reader->select(
        where, where.contains(QLatin1Char('?')) ? QVariantList{number} : QVariantList(),
        QStringLiteral("Не удалось прочитать вопрос из банка."));
    if (found.isEmpty())
        return false;
    m_current = found.first();
    m_hasCurrent = true;
    return true;
}

void QuestionBank::first()
{
    requireOpen();
    settle();
    if (!fetchCurrent(QStringLiteral("ORDER BY Nomer LIMIT 1"), 0)) {
        m_current = QuestionRecord();
        m_hasCurrent = false;
    }
}

bool QuestionBank::locate(qint64 nomer)
{
    requireOpen();
    settle();
    return fetchCurrent(QStringLiteral("WHERE Nomer = ?"), nomer);
}

QString QuestionBank::value(Field field) const
{
    requireOpen();
    return m_hasCurrent ? m_current.value(field) : QString();
}

QuestionBank::Settled QuestionBank::settle()
{
    if (m_pending == Pending::None)
        return Settled::Nothing;
    // Noted now because post() and cancel() both reset m_pending.
    const bool wasNew = m_pending == Pending::Started;
    if (m_modified) {
        post();
        return wasNew ? Settled::StoredNew : Settled::StoredChange;
    }
    cancel();
    return wasNew ? Settled::DroppedNew : Settled::DroppedChange;
}

void QuestionBank::append()
{
    requireOpen();
    settle();
    m_before = m_current;
    m_hadCurrentBefore = m_hasCurrent;
    m_current = QuestionRecord();
    m_hasCurrent = true;
    m_pending = Pending::Started;
    m_modified = false;
}

void QuestionBank::setValue(Field field, const QString &text)
{
    requireOpen();
    if (field == Field::Nomer)
        throw BankError(QStringLiteral("Номер вопроса даёт банк; его нельзя изменить."));
    if (!m_hasCurrent)
        throw BankError(QStringLiteral("В банке нет текущего вопроса."));
    const QString cut = cutToCharacters(text, fieldInfo(field).size);
    // Compared after the cut, so text that differs only beyond the field's size changes nothing:
    // with size 5 and "abcde" stored, setting "abcdef" leaves the record not pending.
    if (m_current.value(field) == cut)
        return;
    if (m_pending == Pending::None) {
        m_before = m_current;
        m_hadCurrentBefore = true;
        m_pending = Pending::Edited;
        // post() updates the fields flagged here; flags left from an earlier record would make it
        // overwrite what another run stored.
        m_changed.fill(false);
    }
    m_current.setValue(field, cut);
    m_changed[size_t(field)] = true;
    m_modified = true;
}

// A refusal by the rule, a failed statement or a vanished record throws while the record is still
// pending, so its values are kept for another post() or a cancel().
void QuestionBank::post()
{
    requireOpen();
    if (m_pending == Pending::None)
        return;
    if (m_storeRule) {
        const QString refusal = m_storeRule(m_current);
        if (!refusal.isEmpty())
            throw BankError(refusal);
    }
    const bool isNew = m_pending == Pending::Started;
    QSqlQuery query = m_connection->newQuery();
    if (isNew) {
        // The table gives the number; a server says which in its answer.
        query.prepare(isServer() ? BankSchema::insertReturningNumber() : BankSchema::insert());
        // The file's insert takes Nomer as its first value; NULL there makes SQLite choose the
        // number.
        if (!isServer())
            query.addBindValue(QVariant());
        for (int i = 1; i < kFieldCount; ++i)
            query.addBindValue(m_current.values[size_t(i)]);
    } else {
        QList<Field> changed;
        for (int i = 1; i < kFieldCount; ++i) {
            if (m_changed[size_t(i)])
                changed << Field(i);
        }
        query.prepare(BankSchema::update(changed));
        for (const Field field : changed)
            query.addBindValue(m_current.value(field));
        query.addBindValue(m_current.nomer);
    }
    m_connection->run(query, QStringLiteral("Не удалось записать вопрос в банк."));

    qint64 nomer = m_current.nomer;
    if (isNew) {
        nomer = isServer() ? (query.next() ? query.value(0).toLongLong() : 0)
                           : query.lastInsertId().toLongLong();
    } else if (query.numRowsAffected() == 0) {
        // SQLite and PostgreSQL count matched rows even when the values stay equal, so 0 means
        // that the record is gone.
        throw BankError(
            QStringLiteral("Вопрос № %1 уже удалён из банка другим пользователем.").arg(nomer));
    }
    // Cleared before the record is read back, so that a failure of that read cannot lead to a
    // second insert.
    m_pending = Pending::None;
    m_modified = false;
    // Read the record back, so that the number the bank gave shows at once.
    fetchCurrent(QStringLiteral("WHERE Nomer = ?"), nomer);
}

void QuestionBank::cancel()
{
    if (m_pending == Pending::None)
        return;
    m_current = m_before;
    m_hasCurrent = m_hadCurrentBefore;
    m_pending = Pending::None;
    m_modified = false;
}

// Dropping the pending record first puts the cursor back on a stored one, which is then compared
// with the number removed. With 3, 7 and 12 stored and 7 current, removing 7 moves to 12, and
// removing 12 then moves to 3.
void QuestionBank::remove(qint64 nomer)
{
    requireOpen();
    cancel();
    QSqlQuery query = m_connection->newQuery();
    m_connection->run(query, QStringLiteral("DELETE FROM Test WHERE Nomer = ?"), {nomer},
                      QStringLiteral("Не удалось удалить вопрос из банка."));
    if (m_hasCurrent && m_current.nomer == nomer) {
        // Like a grid, move on to the next record, or to the one before at the end.
        if (!fetchCurrent(QStringLiteral("WHERE Nomer > ? ORDER BY Nomer LIMIT 1"), nomer) &&
            !fetchCurrent(QStringLiteral("WHERE Nomer < ? ORDER BY Nomer DESC LIMIT 1"), nomer)) {
            m_current = QuestionRecord();
            m_hasCurrent = false;
        }
    }
}

// The reference is good until close(), which destroys the reader.
const BankReader &QuestionBank::reader() const
{
    requireOpen();
    return *m_reader;
}
