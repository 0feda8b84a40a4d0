// benchdraw: the draw of an attempt and the move to a question, on a small and a large bank.
//
//   benchdraw [SMALL LARGE]        (defaults: 1000 1000000)
//
// Builds both banks in a scratch folder, then prints the median time of each operation on each
// bank and the ratio large/small. The draw must not read the whole table, so the ratio stays
// near 1 however large the bank grows.
#include "attempt.h"
#include "benchbank.h"
#include "questionbank.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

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
    BenchBanks banks;
    if (!banks.build(small, large)) {
        std::fprintf(stderr, "benchdraw: cannot build the banks\n");
        return 1;
    }
    try {
        const Result a = measure(banks.small());
        const Result b = measure(banks.large());
        std::printf("| operation | %d questions (median, µs) | %d questions (median, µs) | ratio | "
                    "goal ≤ 3 |\n",
                    small, large);
        std::printf("|---|---|---|---|---|\n");
        std::printf("| draw of 20 questions | %.1f | %.1f | %.2f | %s |\n", a.draw, b.draw,
                    b.draw / a.draw, verdict(b.draw / a.draw));
        std::printf("| move to a question | %.1f | %.1f | %.2f | %s |\n", a.move, b.move,
                    b.move / a.move, verdict(b.move / a.move));
    } catch (const BankError &e) {
        std::fprintf(stderr, "benchdraw: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
