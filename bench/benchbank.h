#pragma once

#include "bankwriter.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// The banks the benchmarks measure on, a small and a large one in a scratch folder. They are
// written in one transaction: a million questions take seconds instead of hours.
// The bank's goal: an operation on the large bank takes at most three times what it takes on the
// small one.
inline constexpr double kBankRatioGoal = 3.0;

// The table's mark of a ratio against the goal.
inline const char *verdict(double ratio)
{
    return ratio <= kBankRatioGoal ? "met" : "**missed**";
}

inline double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time of an operation run that many times, in microseconds.
inline double medianMicroseconds(int runs, const std::function<void()> &operation)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        operation();
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    return medianOf(times);
}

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

    // A bank of that many short questions in the folder.
    static bool write(const QString &folder, int records)
    {
        return BankWriter::write(folder, records, [](int i) {
            const int n = i + 1;
            QuestionRecord record;
            record.setValue(
                Field::Vopros,
                QStringLiteral("Вопрос номер %1 о формулах и ссылках на ячейки").arg(n));
            int k = 0;
            for (const char *option : {"первый", "второй", "третий", "четвёртый"})
                record.setValue(Field(int(Field::OtvetA) + k++),
                                QStringLiteral("Ответ %1 на вопрос %2").arg(option).arg(n));
            record.setValue(Field::Otvet, QStringLiteral("ABCD").mid(n % 4, 1));
            return record;
        });
    }

private:
    QTemporaryDir m_scratch;
};
