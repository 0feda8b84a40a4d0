#include "questionbank.h"

#include "bankfile.h"
#include "bankschema.h"
#include "banksource.h"
#include "textpreview.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace {

const QString kConnectionLost = QStringLiteral(
    "Связь с сервером банка вопросов прервалась; повторите, когда сервер снова ответит.");

QuestionRecord recordFrom(const QSqlQuery &query)
{
    QuestionRecord record;
    record.nomer = query.value(0).toLongLong();
    for (int i = 1; i < kFieldCount; ++i)
        record.values[size_t(i)] = query.value(i).toString();
    return record;
}

QuestionRecord previewFrom(const QSqlQuery &query, TextPreview &preview, int characters)
{
    QuestionRecord record;
    record.nomer = query.value(0).toLongLong();
    for (int i = 1; i < kFieldCount; ++i) {
        const QString type = query.value(2 * i - 1).toString();
        if (type == QLatin1String("text") || type == QLatin1String("blob")) {
            const auto kind =
                type == QLatin1String("text") ? TextPreview::Kind::Text : TextPreview::Kind::Bytes;
            record.values[size_t(i)] = preview.read(record.nomer, Field(i), kind, characters);
        } else {
            record.values[size_t(i)] = query.value(2 * i).toString(); // a number, or nothing
        }
    }
    return record;
}

QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("questionbank-%1").arg(++counter);
}

} // namespace

QuestionBank::QuestionBank() : m_connection(newConnectionName()) {}

QuestionBank::~QuestionBank()
{
    close();
}

BankServer::Access QuestionBank::serverAccess() const
{
    return m_readOnly ? BankServer::Access::ReadOnly : BankServer::Access::ReadWrite;
}

bool QuestionBank::exec(QSqlQuery &query, const QString &sql) const
{
    return BankQuery::exec(query, m_busyTimeoutMs, sql);
}

void QuestionBank::run(QSqlQuery &query, const QString &what) const
{
    if (!exec(query))
        fail(what, query.lastError());
}

void QuestionBank::fail(const QString &what, const QSqlError &error) const
{
    // A server that went away and came back leaves this connection broken for good: connect
    // again, so that the next operation works once the server answers.
    if (m_server && isOpen() &&
        BankServer::isConnectionLost(QSqlDatabase::database(m_connection, false))) {
        BankServer::reconnect(m_connection, serverAccess());
        BankQuery::fail(what + QLatin1Char('\n') + kConnectionLost, error);
    }
    BankQuery::fail(what, error);
}

bool QuestionBank::execute(QSqlQuery &query, const QString &sql, const QVariantList &values) const
{
    const bool numbers = std::all_of(values.begin(), values.end(), [](const QVariant &value) {
        const int type = value.typeId();
        return type == QMetaType::LongLong || type == QMetaType::Int;
    });
    if (m_server && numbers) {
        QString text;
        qsizetype next = 0;
        for (const QChar c : sql) {
            if (c == QLatin1Char('?') && next < values.size())
                text += QString::number(values[next++].toLongLong());
            else
                text += c;
        }
        return exec(query, text);
    }
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    return exec(query);
}

void QuestionBank::run(QSqlQuery &query, const QString &sql, const QVariantList &values,
                       const QString &what) const
{
    if (!execute(query, sql, values))
        fail(what, query.lastError());
}

QSqlQuery QuestionBank::newQuery() const
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // A connection that could not be made again while the server was away is tried once more.
    if (m_server && !db.isOpen()) {
        BankServer::reconnect(m_connection, serverAccess());
        if (!db.isOpen())
            BankQuery::fail(kConnectionLost, db.lastError());
    }
    return QSqlQuery(db);
}

bool QuestionBank::isOpen() const
{
    return QSqlDatabase::contains(m_connection);
}

void QuestionBank::open()
{
    if (isOpen())
        return;
    const BankSource source = BankSource::of(m_location, !m_readOnly);
    m_server = source.server.has_value();
    if (m_server)
        BankServer::connect(*source.server, m_connection, serverAccess());
    else
        BankFile::connect(m_location, m_connection, m_busyTimeoutMs,
                          m_readOnly ? BankFile::Access::ReadOnly : BankFile::Access::ReadWrite);
    m_hasCurrent = false;
    m_pending = Pending::None;
    m_modified = false;
    try {
        const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        m_previews = m_textLimit > 0 && TextPreview::canRead(db);
        if (m_previews) {
            QSqlQuery query = newQuery();
            exec(query, QStringLiteral("PRAGMA mmap_size = %1").arg(TextPreview::kMappedBytes));
        }
        fetchCurrent(QStringLiteral("ORDER BY Nomer LIMIT 1"), 0);
    } catch (const BankError &) {
        close();
        throw;
    }
}

void QuestionBank::close()
{
    if (!isOpen())
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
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
    QSqlQuery query = newQuery();
    if (!exec(query, QStringLiteral("SELECT COUNT(*) FROM Test")) || !query.next())
        fail(QStringLiteral("Не удалось сосчитать вопросы банка."), query.lastError());
    return query.value(0).toInt();
}

void QuestionBank::setTextLimit(int characters)
{
    for (const FieldInfo &field : kFields)
        Q_ASSERT(characters == 0 || characters > field.size);
    m_textLimit = characters;
}

QList<QuestionRecord> QuestionBank::select(const QString &clause, const QVariantList &values,
                                           const QString &what) const
{
    QSqlQuery query = newQuery();
    query.setForwardOnly(true);
    run(query,
        QStringLiteral("SELECT %1 FROM Test %2")
            .arg(m_previews ? BankSchema::previewColumns() : BankSchema::columns(), clause),
        values, what);
    QList<QuestionRecord> records;
    {
        // Read while the query holds its transaction, so that every text is of the same rows.
        std::optional<TextPreview> preview;
        if (m_previews)
            preview.emplace(QSqlDatabase::database(m_connection, false));
        while (query.next())
            records.append(m_previews ? previewFrom(query, *preview, m_textLimit)
                                      : recordFrom(query));
    }
    if (query.lastError().isValid())
        fail(what, query.lastError());
    return records;
}

bool QuestionBank::fetchCurrent(const QString &where, qint64 number)
{
    const QList<QuestionRecord> found =
        select(where, where.contains(QLatin1Char('?')) ? QVariantList{number} : QVariantList(),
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
    if (m_current.value(field) == cut)
        return;
    if (m_pending == Pending::None) {
        m_before = m_current;
        m_hadCurrentBefore = true;
        m_pending = Pending::Edited;
        m_changed.fill(false);
    }
    m_current.setValue(field, cut);
    m_changed[size_t(field)] = true;
    m_modified = true;
}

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
    QSqlQuery query = newQuery();
    if (isNew) {
        // The table gives the number; a server says which in its answer.
        query.prepare(m_server ? BankSchema::insertReturningNumber() : BankSchema::insert());
        if (!m_server)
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
    run(query, QStringLiteral("Не удалось записать вопрос в банк."));

    qint64 nomer = m_current.nomer;
    if (isNew) {
        nomer = m_server ? (query.next() ? query.value(0).toLongLong() : 0)
                         : query.lastInsertId().toLongLong();
    } else if (query.numRowsAffected() == 0) {
        throw BankError(
            QStringLiteral("Вопрос № %1 уже удалён из банка другим пользователем.").arg(nomer));
    }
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

void QuestionBank::remove(qint64 nomer)
{
    requireOpen();
    cancel();
    QSqlQuery query = newQuery();
    run(query, QStringLiteral("DELETE FROM Test WHERE Nomer = ?"), {nomer},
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

std::optional<std::pair<qint64, qint64>> QuestionBank::numberRangeOfAtLeast(int count) const
{
    requireOpen();
    QSqlQuery query = newQuery();
    if (!execute(
            query,
            QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM Test LIMIT ?) AS first), "
                           "(SELECT MIN(Nomer) FROM Test), (SELECT MAX(Nomer) FROM Test)"),
            {count}) ||
        !query.next())
        fail(QStringLiteral("Не удалось прочитать номера вопросов."), query.lastError());
    if (query.value(0).toInt() < count)
        return std::nullopt;
    return std::make_pair(query.value(1).toLongLong(), query.value(2).toLongLong());
}

qint64 QuestionBank::numberAtRank(qint64 rank) const
{
    requireOpen();
    QSqlQuery query = newQuery();
    run(query, QStringLiteral("SELECT Nomer FROM Test ORDER BY Nomer LIMIT 1 OFFSET ?"), {rank},
        QStringLiteral("Не удалось прочитать номера вопросов."));
    if (!query.next())
        throw BankError(
            QStringLiteral("В банке нет вопроса с порядковым номером %1.").arg(rank + 1));
    return query.value(0).toLongLong();
}

std::optional<QuestionRecord> QuestionBank::record(qint64 nomer) const
{
    requireOpen();
    QSqlQuery query = newQuery();
    run(query, QStringLiteral("SELECT %1 FROM Test WHERE Nomer = ?").arg(BankSchema::columns()),
        {nomer}, QStringLiteral("Не удалось прочитать вопрос из банка."));
    if (!query.next())
        return std::nullopt;
    return recordFrom(query);
}

namespace {

// "?, ?, …" for a list of that many values, and the list itself.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QVariantList variants(const QList<qint64> &numbers)
{
    QVariantList values;
    for (const qint64 number : numbers)
        values << QVariant(number);
    return values;
}

} // namespace

QList<QuestionRecord> QuestionBank::records(const QList<qint64> &numbers) const
{
    requireOpen();
    QList<QuestionRecord> found;
    if (numbers.isEmpty())
        return found;
    QSqlQuery query = newQuery();
    // A server's driver reads a forward-only result a row at a time, a round of calls per row;
    // the few rows of a draw come faster whole.
    query.setForwardOnly(!m_server);
    run(query,
        QStringLiteral("SELECT %1 FROM Test WHERE Nomer IN (%2)")
            .arg(BankSchema::columns(), placeholders(numbers.size())),
        variants(numbers), QStringLiteral("Не удалось прочитать вопросы банка."));
    while (query.next())
        found << recordFrom(query);
    return found;
}

QList<QuestionRecord> QuestionBank::recordsAfter(std::optional<qint64> after, int limit) const
{
    requireOpen();
    return select(after ? QStringLiteral("WHERE Nomer > ? ORDER BY Nomer LIMIT ?")
                        : QStringLiteral("ORDER BY Nomer LIMIT ?"),
                  after ? QVariantList{*after, limit} : QVariantList{limit},
                  QStringLiteral("Не удалось прочитать вопросы банка."));
}
