#include "bankcopy.h"

#include "bankerror.h"
#include "bankfile.h"
#include "bankquery.h"
#include "bankschema.h"
#include "banksource.h"
#include "questionrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// Records read, written and compared at a time, so that a bank of millions needs little memory.
constexpr int kChunk = 2000;

using BankQuery::fail;

// One end of a copy, with what the copy asks of it.
class Connection : public BankConnection
{
public:
    Connection(const BankCopy::Place &place, bool forWriting)
        : BankConnection(QStringLiteral("bankcopy"), BankSource{place.folder, place.server},
                         forWriting ? BankServer::Access::ReadWrite : BankServer::Access::ReadOnly,
                         forWriting ? BankFile::Access::ReadWrite : BankFile::Access::ReadOnly),
          m_place(place)
    {}

    QSqlQuery run(const QString &sql, const QVariantList &values, const QString &what) const
    {
        QSqlQuery query(db());
        query.setForwardOnly(true);
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!BankQuery::exec(query, BankQuery::kBusyTimeoutMs))
            fail(what, query.lastError());
        return query;
    }

    // Up to kChunk records numbered above `after` (from the lowest when none), in order.
    QList<QuestionRecord> recordsAfter(std::optional<qint64> after) const
    {
        QSqlQuery query =
            after ? run(QStringLiteral("SELECT %1 FROM Test WHERE Nomer > ? ORDER BY Nomer LIMIT ?")
                            .arg(BankSchema::columns()),
                        {*after, kChunk}, readFailure())
                  : run(QStringLiteral("SELECT %1 FROM Test ORDER BY Nomer LIMIT ?")
                            .arg(BankSchema::columns()),
                        {kChunk}, readFailure());
        QList<QuestionRecord> records;
        while (query.next()) {
            QuestionRecord record;
            record.nomer = query.value(0).toLongLong();
            for (int i = 1; i < kFieldCount; ++i)
                record.values[size_t(i)] = query.value(i).toString();
            records.append(record);
        }
        if (query.lastError().isValid())
            fail(readFailure(), query.lastError());
        return records;
    }

    // The last number the bank gave, removed records included; nothing when it gave none or
    // does not tell.
    std::optional<qint64> lastGiven() const
    {
        QSqlQuery query(db());
        const bool ok =
            isServer()
                ? query.exec(QStringLiteral("SELECT pg_sequence_last_value("
                                            "pg_get_serial_sequence('test', 'nomer')::regclass)"))
                : query.exec(QStringLiteral(
                      "SELECT seq FROM sqlite_sequence WHERE name = 'Test' COLLATE NOCASE"));
        if (!ok || !query.next() || query.value(0).isNull())
            return std::nullopt;
        return query.value(0).toLongLong();
    }

    QString readFailure() const
    {
        return QStringLiteral("Не удалось прочитать банк вопросов %1.").arg(m_place.shown());
    }

private:
    BankCopy::Place m_place;
};

QString insertWithNumber(bool server)
{
    return QStringLiteral("INSERT INTO Test (%1) %2VALUES (?%3)")
        .arg(BankSchema::columns(), server ? QStringLiteral("OVERRIDING SYSTEM VALUE ") : QString(),
             QStringLiteral(", ?").repeated(kFieldCount - 1));
}

// Why a record cannot be stored as it is, or nothing.
QString tooLong(const QuestionRecord &record)
{
    for (int i = 1; i < kFieldCount; ++i) {
        const FieldInfo &field = kFields[size_t(i)];
        if (record.values[size_t(i)].toUcs4().size() > field.size)
            return QStringLiteral("В вопросе № %1 поле %2 длиннее %3 символов; исправьте его в "
                                  "редакторе вопросов и скопируйте банк снова.")
                .arg(record.nomer)
                .arg(QLatin1String(field.name))
                .arg(field.size);
    }
    return QString();
}

void setNextNumber(const Connection &to, qint64 last)
{
    if (to.isServer()) {
        to.run(QStringLiteral("SELECT setval(pg_get_serial_sequence('test', 'nomer'), ?)"), {last},
               QStringLiteral("Не удалось задать следующий номер вопроса на сервере."));
        return;
    }
    const QString what = QStringLiteral("Не удалось задать следующий номер вопроса в файле.");
    QSqlQuery query = to.run(
        QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = 'Test' COLLATE NOCASE"),
        {last}, what);
    if (query.numRowsAffected() == 0)
        to.run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('Test', ?)"), {last},
               what);
}

// Reads both banks side by side: every record the same, none more in either.
void compare(const Connection &from, const Connection &to, qint64 expected)
{
    std::optional<qint64> after;
    qint64 seen = 0;
    for (;;) {
        const QList<QuestionRecord> left = from.recordsAfter(after);
        const QList<QuestionRecord> right = to.recordsAfter(after);
        if (left != right)
            throw BankError(QStringLiteral("Копия банка вопросов не совпала с исходным банком "
                                           "после вопроса № %1.")
                                .arg(after ? QString::number(*after) : QStringLiteral("0")));
        if (left.isEmpty())
            break;
        seen += left.size();
        after = left.last().nomer;
    }
    if (seen != expected)
        throw BankError(QStringLiteral("Исходный банк вопросов изменился во время копирования; "
                                       "скопируйте его снова, когда его никто не правит."));
}

} // namespace

namespace BankCopy {

Place Place::of(const QString &argument)
{
    Place place;
    if (BankServer::isAddress(argument)) {
        place.server = BankServer::parse(argument);
    } else {
        place.folder = argument;
    }
    return place;
}

QString Place::shown() const
{
    return server ? server->shown()
                  : QDir::toNativeSeparators(
                        QDir(folder).filePath(QLatin1String(BankFile::kFileName)));
}

Result copy(const Place &from, const Place &to)
{
    const Connection source(from, false);

    QString createdFile;
    if (!to.server) {
        const QString path = BankFile::find(to.folder);
        if (QFileInfo::exists(path))
            throw BankError(QStringLiteral("Файл %1 уже есть: банк копируется только в новый "
                                           "файл, чтобы ничего не потерять.")
                                .arg(QDir::toNativeSeparators(path)));
        QDir().mkpath(to.folder);
        BankFile::create(path);
        createdFile = path;
    }
    try {
        const Connection target(to, true);
        QSqlQuery check = target.run(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Test "
                                                    "LIMIT 1) AS any_record"),
                                     {}, target.readFailure());
        if (check.next() && check.value(0).toInt() > 0)
            throw BankError(QStringLiteral("В банке вопросов %1 уже есть вопросы: банк копируется "
                                           "только в пустую таблицу.")
                                .arg(to.shown()));
        check.finish();

        QSqlDatabase db = target.db();
        if (!db.transaction())
            fail(QStringLiteral("Не удалось начать запись в банк вопросов %1.").arg(to.shown()),
                 db.lastError());
        Result result;
        qint64 highest = 0;
        try {
            QSqlQuery insert(db);
            if (!insert.prepare(insertWithNumber(target.isServer())))
                fail(QStringLiteral("Не удалось начать запись в банк вопросов %1.").arg(to.shown()),
                     insert.lastError());
            std::optional<qint64> after;
            for (;;) {
                const QList<QuestionRecord> records = source.recordsAfter(after);
                if (records.isEmpty())
                    break;
                for (const QuestionRecord &record : records) {
                    const QString refusal = tooLong(record);
                    if (!refusal.isEmpty())
                        throw BankError(refusal);
                    insert.addBindValue(record.nomer);
                    for (int i = 1; i < kFieldCount; ++i)
                        insert.addBindValue(record.values[size_t(i)]);
                    if (!insert.exec())
                        fail(QStringLiteral("Не удалось записать вопрос № %1 в банк %2.")
                                 .arg(record.nomer)
                                 .arg(to.shown()),
                             insert.lastError());
                }
                result.count += records.size();
                after = records.last().nomer;
                highest = std::max(highest, *after);
            }
            insert.finish();
            const std::optional<qint64> given = source.lastGiven();
            result.nextNumberGuessed = !given && result.count > 0;
            const qint64 last = std::max(highest, given.value_or(0));
            if (last >= 1)
                setNextNumber(target, last);
            result.nextNumber = std::max<qint64>(last + 1, 1);
            // Read back before the commit: a copy that differs is never kept.
            compare(source, target, result.count);
            if (!db.commit())
                fail(QStringLiteral("Не удалось записать банк вопросов %1.").arg(to.shown()),
                     db.lastError());
        } catch (const BankError &) {
            db.rollback();
            throw;
        }
        return result;
    } catch (const BankError &) {
        // A new file that did not get the whole bank goes; an empty table on a server stays
        // empty, as the rolled back transaction left it.
        if (!createdFile.isEmpty())
            QFile::remove(createdFile);
        throw;
    }
}

} // namespace BankCopy
