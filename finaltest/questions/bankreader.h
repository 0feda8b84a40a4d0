#pragma once

#include "questionrecord.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

class BankConnection;

// The bank's records read without a cursor: what the draw needs, the editor grid's pages and a
// record by its number. It reads through the connection of the QuestionBank that opened it, as
// long as that bank stays open. Every failing read throws BankError.
class BankReader
{
public:
    // Texts are read only up to `textLimit` characters (0: whole); see
    // QuestionBank::setTextLimit(). Turns on the reading of the start of texts where it can.
    BankReader(const BankConnection &connection, int textLimit);

    // What the draw needs, none of it reading the whole table: the lowest and highest number, or
    // nothing when the bank holds fewer than `count` records; the number at a rank in ascending
    // order.
    std::optional<std::pair<qint64, qint64>> numberRangeOfAtLeast(int count) const;
    qint64 numberAtRank(qint64 rank) const;
    // The stored record of that number, its texts whole.
    std::optional<QuestionRecord> record(qint64 nomer) const;
    // The records of those of the numbers that are taken, in no particular order, read in one
    // statement: a draw on a server then costs two round trips instead of two per question.
    QList<QuestionRecord> records(const QList<qint64> &numbers) const;

    // Up to `limit` stored records with numbers above `after` (from the lowest, when there is
    // none), in ascending order.
    QList<QuestionRecord> recordsAfter(std::optional<qint64> after, int limit) const;

    // The records a clause after "FROM Test" picks, with its values bound in turn; texts cut to
    // the text limit.
    QList<QuestionRecord> select(const QString &clause, const QVariantList &values,
                                 const QString &what) const;

private:
    const BankConnection &m_connection;
    int m_textLimit = 0;
    // Whether this bank reads its texts cut to the limit.
    bool m_previews = false;
};
