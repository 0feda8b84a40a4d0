// editorbench: the question editor on a small and a large bank.
//
//   editorbench [SMALL LARGE]        (defaults: 1000 1000000)
//
// Builds both banks in a scratch folder, then prints the median time of each operation on each
// bank and the ratio large/small:
//   - opening: the window is made and shown, the bank opened, and the window painted with the
//     grid's first rows;
//   - "Записать": a whole question typed into the boxes is appended, stored and shown in the grid.
// The grid fetches rows as they come into view, so neither should grow with the bank.
#include "benchbank.h"
#include "questionbank.h"
#include "questioneditor.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Result
{
    double open;
    double write;
};

Result measure(const QString &folder, int runs)
{
    std::vector<double> opens;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        QuestionEditor form(folder);
        form.show();
        QCoreApplication::processEvents(); // the bank opens once the window is on screen
        (void)form.grab();                 // paints the window, the grid's rows among it
        opens.push_back(milliseconds(timer));
        const auto grid = form.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        if (!form.bank().isOpen() || grid->model()->rowCount() == 0)
            throw BankError(QStringLiteral("the editor shows no rows"));
    }

    QuestionEditor form(folder);
    form.show();
    QCoreApplication::processEvents();
    const auto memo = [&form](int n) {
        return form.findChild<QPlainTextEdit *>(QStringLiteral("Memo%1").arg(n));
    };
    const auto button1 = form.findChild<QPushButton *>(QStringLiteral("Button1"));
    const auto radio = form.findChild<QRadioButton *>(QStringLiteral("Radiobutton3"));
    const int before = form.bank().recordCount();
    std::vector<double> writes;
    for (int i = 0; i < runs; ++i) {
        for (int n = 1; n <= 5; ++n)
            memo(n)->setPlainText(QStringLiteral("Текст поля %1, попытка %2").arg(n).arg(i));
        radio->setChecked(true);
        QElapsedTimer timer;
        timer.start();
        button1->click();
        (void)form.grab();
        writes.push_back(milliseconds(timer));
    }
    if (form.bank().recordCount() != before + runs)
        throw BankError(QStringLiteral("not every question was stored"));
    return {median(opens), median(writes)};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int small = argc > 2 ? atoi(argv[1]) : 1000;
    const int large = argc > 2 ? atoi(argv[2]) : 1000000;
    const int runs = 31;
    BenchBanks banks;
    if (!banks.build(small, large)) {
        std::fprintf(stderr, "editorbench: cannot build the banks\n");
        return 1;
    }
    // Both files on disk before the clock runs, so that no write-back of the large one is timed.
    ::sync();
    try {
        const Result a = measure(banks.small(), runs);
        const Result b = measure(banks.large(), runs);
        std::printf("| operation | %d questions (median, ms) | %d questions (median, ms) | ratio | "
                    "goal ≤ 3 |\n",
                    small, large);
        std::printf("|---|---|---|---|---|\n");
        std::printf("| editor opened, first rows shown | %.2f | %.2f | %.2f | %s |\n", a.open,
                    b.open, b.open / a.open, verdict(b.open / a.open));
        std::printf("| \"Записать\" of a question | %.2f | %.2f | %.2f | %s |\n", a.write, b.write,
                    b.write / a.write, verdict(b.write / a.write));
    } catch (const BankError &e) {
        std::fprintf(stderr, "editorbench: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
