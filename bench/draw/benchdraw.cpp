// benchdraw: the draw of an attempt and the move to a question, on a small and a large bank.
//
//   benchdraw [SMALL LARGE]        (defaults: 1000 1000000)
//
// Builds both banks in a scratch folder, then prints the median time of each operation on each
// bank and the ratio large/small. The draw must not read the whole table, so the ratio stays
// near 1 however large the bank grows.
#include "attempt.h"
#include "questionbank.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

bool makeBank(const QString &folder, int records)
{
    QuestionBank::createFile(QDir(folder).filePath(QuestionBank::kFileName));
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
        db.setDatabaseName(QDir(folder).filePath(QuestionBank::kFileName));
        ok = db.open() && db.transaction();
        QSqlQuery query(db);
        query.prepare("INSERT INTO Test (Vopros, OtvetA, OtvetB, OtvetC, OtvetD, Otvet) "
                      "VALUES (?, ?, ?, ?, ?, ?)");
        for (int n = 1; ok && n <= records; ++n) {
            query.addBindValue(QStringLiteral("Вопрос номер %1 о формулах и ссылках на ячейки").arg(n));
            for (const char *option : {"первый", "второй", "третий", "четвёртый"})
                query.addBindValue(QStringLiteral("Ответ %1 на вопрос %2").arg(option).arg(n));
            query.addBindValue(QStringLiteral("ABCD").mid(n % 4, 1));
            ok = query.exec();
        }
        query.finish();
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase("bench");
    return ok;
}

double medianMicroseconds(int runs, const std::function<void()> &operation)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        operation();
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Result
{
    double draw;
    double move;
};

Result measure(const QString &folder)
{
    QuestionBank bank;
    bank.setLocation(folder);
    bank.open();
    std::mt19937_64 random(7);
    Attempt attempt;
    const double draw = medianMicroseconds(201, [&] { attempt.draw(bank, random); });
    int position = 0;
    const double move = medianMicroseconds(2001, [&] {
        // What a question button does: to the first record, then to the drawn number.
        position = position % Attempt::kSize + 1;
        bank.first();
        bank.locate(attempt.number(position));
        (void)bank.value(Field::Vopros);
    });
    return {draw, move};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int small = argc > 2 ? atoi(argv[1]) : 1000;
    const int large = argc > 2 ? atoi(argv[2]) : 1000000;
    QTemporaryDir scratch;
    const QString smallFolder = scratch.filePath("small");
    const QString largeFolder = scratch.filePath("large");
    QDir().mkpath(smallFolder);
    QDir().mkpath(largeFolder);
    std::fprintf(stderr, "building banks of %d and %d questions...\n", small, large);
    if (!makeBank(smallFolder, small) || !makeBank(largeFolder, large)) {
        std::fprintf(stderr, "benchdraw: cannot build the banks\n");
        return 1;
    }
    try {
        const Result a = measure(smallFolder);
        const Result b = measure(largeFolder);
        std::printf("| operation | %d questions (median, µs) | %d questions (median, µs) | ratio |\n",
                    small, large);
        std::printf("|---|---|---|---|\n");
        std::printf("| draw of 20 questions | %.1f | %.1f | %.2f |\n", a.draw, b.draw,
                    b.draw / a.draw);
        std::printf("| move to a question | %.1f | %.1f | %.2f |\n", a.move, b.move,
                    b.move / a.move);
    } catch (const BankError &e) {
        std::fprintf(stderr, "benchdraw: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
