#pragma once

#include "questionbank.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <vector>

// Writes a bank whose records bear exactly the given numbers, in one transaction, so that large
// banks and banks with gaps are quick to make. Record n asks "Вопрос n" and its right answer is
// the letter kLetters[n % 4].
namespace BankFixture {

inline const QString kLetters = QStringLiteral("ABCD");

inline QString answerOf(int nomer)
{
    return kLetters.mid(nomer % 4, 1);
}

inline bool write(const QString &folder, const std::vector<int> &numbers)
{
    const QString path = QDir(folder).filePath(QuestionBank::kFileName);
    QuestionBank::createFile(path);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fixture");
        db.setDatabaseName(path);
        ok = db.open() && db.transaction();
        QSqlQuery query(db);
        ok = ok
             && query.prepare(QStringLiteral(
                 "INSERT INTO Test (Nomer, Vopros, OtvetA, OtvetB, OtvetC, OtvetD, Otvet) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int n : numbers) {
            if (!ok)
                break;
            query.addBindValue(n);
            query.addBindValue(QStringLiteral("Вопрос %1").arg(n));
            for (const QChar letter : kLetters)
                query.addBindValue(QStringLiteral("Ответ %1 на вопрос %2").arg(letter).arg(n));
            query.addBindValue(answerOf(n));
            ok = query.exec();
        }
        query.finish();
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return ok;
}

// What SQLite's integrity check says of the file: "ok" for a sound one.
inline QString integrity(const QString &path)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
            result = query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

inline std::vector<int> range(int from, int to)
{
    std::vector<int> numbers;
    for (int n = from; n <= to; ++n)
        numbers.push_back(n);
    return numbers;
}

} // namespace BankFixture
