/*
 * Fills a newly created bank file through one prepared insert inside a single transaction, with
 * `ok` carrying the first failure past the remaining steps, so that a failed run commits no
 * records.
 */
#include "bankwriter.h"

#include "bankerror.h"
#include "bankfile.h"
#include "bankschema.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace BankWriter {

bool write(const QString &folder, int count, const std::function<QuestionRecord(int)> &recordAt)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QLatin1String(BankFile::kFileName));
    try {
        BankFile::create(path);
    } catch (const BankError &) {
        return false;
    }
    static std::atomic<int> counter{0};
    const QString connection = QStringLiteral("bankwriter-%1").arg(++counter);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ok = db.open() && db.transaction();
        QSqlQuery query(db);
        ok = ok && query.prepare(BankSchema::insert());
        for (int i = 0; ok && i < count; ++i) {
            const QuestionRecord record = recordAt(i);
            // A NULL Nomer makes SQLite assign the next number; binding 0 would store 0 itself.
            query.addBindValue(record.nomer != 0 ? QVariant(record.nomer) : QVariant());
            for (int f = 1; f < kFieldCount; ++f)
                query.addBindValue(record.values[size_t(f)]);
            ok = query.exec();
        }
        query.finish();
        ok = ok && db.commit();
        db.close();
    }
    // The block above ends first because Qt wants no QSqlDatabase or QSqlQuery left on a
    // connection when it is removed.
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace BankWriter
