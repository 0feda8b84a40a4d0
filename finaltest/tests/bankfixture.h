#pragma once

#include "bankfile.h"
#include "bankwriter.h"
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
    return BankWriter::write(folder, int(numbers.size()), [&numbers](int i) {
        const int n = numbers[size_t(i)];
        QuestionRecord record;
        record.nomer = n;
        record.setValue(Field::Vopros, QStringLiteral("Вопрос %1").arg(n));
        for (int k = 0; k < 4; ++k)
            record.setValue(Field(int(Field::OtvetA) + k),
                            QStringLiteral("Ответ %1 на вопрос %2").arg(kLetters[k]).arg(n));
        record.setValue(Field::Otvet, answerOf(n));
        return record;
    });
}

// Sets a field of a stored record straight in the file, as another program would, with no
// regard to what the field keeps.
inline bool overwrite(const QString &folder, qint64 nomer, Field field, const QString &text)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "overwrite");
        db.setDatabaseName(QDir(folder).filePath(QLatin1String(BankFile::kFileName)));
        QSqlQuery query(db);
        ok = db.open() && query.prepare(QStringLiteral("UPDATE Test SET %1 = ? WHERE Nomer = ?")
                                            .arg(QLatin1String(fieldInfo(field).name)));
        query.addBindValue(text);
        query.addBindValue(nomer);
        ok = ok && query.exec() && query.numRowsAffected() == 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("overwrite"));
    return ok;
}

// Every question of the bank in that folder, file or server, in ascending order.
inline QList<QuestionRecord> everything(const QString &folder)
{
    QuestionBank bank;
    bank.setLocation(folder);
    bank.setReadOnly(true);
    bank.open();
    return bank.reader().recordsAfter(std::nullopt, 1000000);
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
