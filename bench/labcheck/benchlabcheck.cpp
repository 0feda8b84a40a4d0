// Checking one lab's workbook against orcus alone loading the same file and computing every
// formula in it, in one run; then the teacher's command checking a folder of 30 submissions.
//   benchlabcheck [RUNS]   (from the build: bench/benchlabcheck; medians of RUNS, default 21)
#include "labchecker.h"
#include "labdescription.h"
#include "workbook.h"
#include "workbookpackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// orcus on its own: the file's bytes to a document with every formula computed by ixion.
double orcusAlone(const QByteArray &bytes)
{
    QElapsedTimer timer;
    timer.start();
    namespace ss = orcus::spreadsheet;
    ss::document document(ss::range_size_t{1048576, 16384});
    ss::import_factory factory(document);
    factory.set_recalc_formula_cells(true);
    orcus::orcus_xlsx filter(&factory);
    filter.read_stream(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return timer.nsecsElapsed() / 1e6;
}

double checkOne(const QString &path, const LabDescription &lab)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    std::unique_ptr<Workbook> book = Workbook::open(path, &error);
    if (!book)
        qFatal("%s", qPrintable(error));
    LabChecker(lab).check(*book);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    const QString workbooks = QStringLiteral(WORKBOOKS_DIR);
    const QString labs = QStringLiteral(LABS_DIR);

    std::printf("| workbook | orcus alone, load and compute (ms) | lab/check, read and every step "
                "(ms) | ratio | goal | met |\n|---|---|---|---|---|---|\n");
    for (int number : {3, 4}) {
        const QString file = QStringLiteral("laba%1-right.libreoffice.xlsx").arg(number);
        const QString path = workbooks + u'/' + file;
        QString error;
        const std::optional<LabDescription> lab =
            LabDescription::load(labs + QStringLiteral("/laba%1.check.ini").arg(number), &error);
        if (!lab)
            qFatal("%s", qPrintable(error));
        // Lab 4's names are Cyrillic, which ixion refuses: orcus alone gets the same package with
        // them aliased, as the check itself reads it.
        QByteArray bytes = readAll(path);
        WorkbookPackage package;
        if (number == 4 && package.read(bytes, &error))
            bytes = package.storedZip();
        QList<double> alone;
        QList<double> checked;
        // Taken in turns, so that both meet the machine in the same state.
        for (int k = 0; k < runs; ++k) {
            alone << orcusAlone(bytes);
            checked << checkOne(path, *lab);
        }
        const double ratio = median(checked) / median(alone);
        std::printf("| %s | %.2f | %.2f | %.2f | ≤ 1.5 | %s |\n", qPrintable(file), median(alone),
                    median(checked), ratio, ratio <= 1.5 ? "yes" : "no");
    }

    // 30 students' files of lab 4 in one folder, checked by the teacher's one command.
    QTemporaryDir dir;
    const QStringList kinds = {
        QStringLiteral("right.gnumeric"),  QStringLiteral("right.libreoffice"),
        QStringLiteral("typed.gnumeric"),  QStringLiteral("relative.gnumeric"),
        QStringLiteral("format.gnumeric"), QStringLiteral("nonames.gnumeric")};
    for (int k = 0; k < 30; ++k) {
        QFile::copy(
            workbooks + QStringLiteral("/laba4-%1.xlsx").arg(kinds.at(k % kinds.size())),
            dir.filePath(QStringLiteral("ЛР4_ученик%1.xlsx").arg(k + 1, 2, 10, QLatin1Char('0'))));
    }
    QList<double> totals;
    for (int k = 0; k < std::max(1, runs / 4); ++k) {
        QElapsedTimer timer;
        timer.start();
        QProcess check;
        check.start(QStringLiteral(CHECK_PROGRAM),
                    {QStringLiteral("4"), dir.path(), QStringLiteral("--lab"),
                     labs + QStringLiteral("/laba4.check.ini")});
        check.waitForFinished(-1);
        totals << timer.nsecsElapsed() / 1e6;
    }
    std::printf("\n30 submissions of lab 4 checked by `lab/check 4 FOLDER`: %.0f ms in all "
                "(median of %lld runs).\n",
                median(totals), static_cast<long long>(totals.size()));
    return 0;
}
