#pragma once

#include "questionbank.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>

// The banks the benchmarks measure on, a small and a large one in a scratch folder. They are
// written in one transaction: a million questions take seconds instead of hours.
class BenchBanks
{
public:
    QString small() const { return m_scratch.filePath(QStringLiteral("small")); }
    QString large() const { return m_scratch.filePath(QStringLiteral("large")); }

    bool build(int smallSize, int largeSize)
    {
        std::fprintf(stderr, "building banks of %d and %d questions...\n", smallSize, largeSize);
        return write(small(), smallSize) && write(large(), largeSize);
    }

private:
    static bool write(const QString &folder, int records)
    {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QuestionBank::kFileName);
        QuestionBank::createFile(path);
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench");
            db.setDatabaseName(path);
            ok = db.open() && db.transaction();
            QSqlQuery query(db);
            query.prepare(QStringLiteral("INSERT INTO Test (Vopros, OtvetA, OtvetB, OtvetC, "
                                         "OtvetD, Otvet) VALUES (?, ?, ?, ?, ?, ?)"));
            for (int n = 1; ok && n <= records; ++n) {
                query.addBindValue(
                    QStringLiteral("Вопрос номер %1 о формулах и ссылках на ячейки").arg(n));
                for (const char *option : {"первый", "второй", "третий", "четвёртый"})
                    query.addBindValue(QStringLiteral("Ответ %1 на вопрос %2").arg(option).arg(n));
                query.addBindValue(QStringLiteral("ABCD").mid(n % 4, 1));
                ok = query.exec();
            }
            query.finish();
            ok = ok && db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
        return ok;
    }

    QTemporaryDir m_scratch;
};
