/*
 * Turns rows of the table Test into QuestionRecord values, without a cursor. recordFrom() takes
 * whole texts straight from a result, while previewFrom() fetches the start of each text through
 * TextPreview. The constructor settles which of them select() uses, and recordsAfter() inherits
 * that choice; record() and records() read whole texts whatever the limit.
 */
#include "bankreader.h"

#include "bankerror.h"
#include "bankschema.h"
#include "banksource.h"
#include "textpreview.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Column 0 must be Nomer and column i the field of index i. A NULL comes back as an empty string.
QuestionRecord recordFrom(const QSqlQuery &query)
{
    QuestionRecord record;
    record.nomer = query.value(0).toLongLong();
    for (int i = 1; i < kFieldCount; ++i)
        record.values[size_t(i)] = query.value(i).toString();
    return record;
}

// Expects Nomer first, then two columns for each field, its storage type and its plain value:
// field 3 has its type in column 5 and its value in column 6.
QuestionRecord previewFrom(const QSqlQuery &query, TextPreview &preview, int characters)
{
    QuestionRecord record;
    record.nomer = query.value(0).toLongLong();
    for (int i = 1; i < kFieldCount; ++i) {
        // SQLite types each value, not each column, and its partial read works only on a text or a
        // blob, so the choice is made anew for every row.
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

} // namespace

BankReader::BankReader(const BankConnection &connection, int textLimit)
    : m_connection(connection), m_textLimit(textLimit)
{
    // canRead() refuses connections that are not SQLite and tables whose rows are not found by
    // Nomer; select() then reads whole texts despite the limit.
    m_previews = m_textLimit > 0 && TextPreview::canRead(m_connection.db());
    if (m_previews) {
        QSqlQuery query = m_connection.newQuery();
        m_connection.exec(query,
                          QStringLiteral("PRAGMA mmap_size = %1").arg(TextPreview::kMappedBytes));
    }
}

QList<QuestionRecord> BankReader::select(const QString &clause, const QVariantList &values,
                                         const QString &what) const
{
    QSqlQuery query = m_connection.newQuery();
    query.setForwardOnly(true);
    m_connection.run(
        query,
        QStringLiteral("SELECT %1 FROM Test %2")
            .arg(m_previews ? BankSchema::previewColumns() : BankSchema::columns(), clause),
        values, what);
    QList<QuestionRecord> records;
    {
        // Read while the query holds its transaction, so that every text is of the same rows.
        std::optional<TextPreview> preview;
        if (m_previews)
            preview.emplace(m_connection.db());
        while (query.next())
            records.append(m_previews ? previewFrom(query, *preview, m_textLimit)
                                      : recordFrom(query));
    }
    // next() returns false at the end and on an error alike; without this check a failed read
    // would pass for a shorter list.
    if (query.lastError().isValid())
        m_connection.fail(what, query.lastError());
    return records;
}

// The inner LIMIT stops the counting at `count` rows. With count 5, a bank of 3 records counts 3
// and gives no range; a bank of a million counts 5 and gives its lowest and highest number.
std::optional<std::pair<qint64, qint64>> BankReader::numberRangeOfAtLeast(int count) const
{
    QSqlQuery query = m_connection.newQuery();
    if (!m_connection.execute(
            query,
            QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM Test LIMIT ?) AS first), "
                           "(SELECT MIN(Nomer) FROM Test), (SELECT MAX(Nomer) FROM Test)"),
            {count}) ||
        !query.next())
        m_connection.fail(QStringLiteral("Не удалось прочитать номера вопросов."),
                          query.lastError());
    if (query.value(0).toInt() < count)
        return std::nullopt;
    return std::make_pair(query.value(1).toLongLong(), query.value(2).toLongLong());
}

// Ranks start at 0: among the numbers 3, 7 and 12, rank 1 gives 7, and rank 3 throws with the
// position shown as 4.
qint64 BankReader::numberAtRank(qint64 rank) const
{
    QSqlQuery query = m_connection.newQuery();
    m_connection.run(query,
                     QStringLiteral("SELECT Nomer FROM Test ORDER BY Nomer LIMIT 1 OFFSET ?"),
                     {rank}, QStringLiteral("Не удалось прочитать номера вопросов."));
    if (!query.next())
        throw BankError(
            QStringLiteral("В банке нет вопроса с порядковым номером %1.").arg(rank + 1));
    return query.value(0).toLongLong();
}

std::optional<QuestionRecord> BankReader::record(qint64 nomer) const
{
    QSqlQuery query = m_connection.newQuery();
    m_connection.run(
        query, QStringLiteral("SELECT %1 FROM Test WHERE Nomer = ?").arg(BankSchema::columns()),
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

// A number given twice yields its record once and an unknown number yields nothing, so the result
// can be shorter than the list.
QList<QuestionRecord> BankReader::records(const QList<qint64> &numbers) const
{
    QList<QuestionRecord> found;
    if (numbers.isEmpty())
        return found;
    QSqlQuery query = m_connection.newQuery();
    // A server's driver reads a forward-only result a row at a time, a round of calls per row;
    // the few rows of a draw come faster whole.
    query.setForwardOnly(!m_connection.isServer());
    m_connection.run(query,
                     QStringLiteral("SELECT %1 FROM Test WHERE Nomer IN (%2)")
                         .arg(BankSchema::columns(), placeholders(numbers.size())),
                     variants(numbers), QStringLiteral("Не удалось прочитать вопросы банка."));
    while (query.next())
        found << recordFrom(query);
    return found;
}

// Pages continue from a number, not an offset, so a removed record does not shift the next page.
// With 1, 2, 5 and 9 stored and limit 2, no `after` gives 1 and 2, and `after` 2 gives 5 and 9.
QList<QuestionRecord> BankReader::recordsAfter(std::optional<qint64> after, int limit) const
{
    return select(after ? QStringLiteral("WHERE Nomer > ? ORDER BY Nomer LIMIT ?")
                        : QStringLiteral("ORDER BY Nomer LIMIT ?"),
                  after ? QVariantList{*after, limit} : QVariantList{limit},
                  QStringLiteral("Не удалось прочитать вопросы банка."));
}
