/*
 * Turns journal rows into statistics for each question and for the whole test, and writes them out
 * as CSV or a workbook. drawnNumbers collects the question numbers, bankTexts looks up their
 * present texts, and analyse joins those texts with the rows. Inside analyse, firstChecks picks
 * the rows that count, scored reduces each to marks and a total, and a first pass over these
 * gathers counts which a second pass turns into indices and flags. The reliability comes last
 * because it needs the finished facilities. Both exports take their texts from row, whose column
 * order titles and the column constants share.
 */
#include "itemanalysis.h"

#include "bankerror.h"
#include "questionbank.h"
#include "tableexport.h"

#include <QLocale>
#include <QSet>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace {

// A position's letter as one of A–D (0 … 3), or -1 for no mark or anything else.
int letterIndex(const QString &letter)
{
    // Tested first because front() needs a non-empty string. Two letters in one position count as
    // no mark.
    if (letter.size() != 1)
        return -1;
    // Capitals only: "C" gives 2, while "c" gives -1. A Cyrillic А looks like the Latin one but
    // lies above 127, so it gives -1 too.
    const int index =
        int(QByteArrayView(ItemAnalysis::kLetters).indexOf(letter.front().toLatin1()));
    return letter.front().unicode() < 128 ? index : -1;
}

// The first check of each attempt: the row with the lowest check number (the newest row of those,
// should a damaged journal hold two). Rows without an attempt id count each on its own.
QList<const JournalEntry *> firstChecks(const QList<JournalEntry> &entries)
{
    // The pointers here and in the result point into `entries`, so that list must outlive them and
    // stay unchanged.
    QHash<QString, const JournalEntry *> first;
    QList<const JournalEntry *> loose;
    for (const JournalEntry &entry : entries) {
        if (entry.attempt.isEmpty()) {
            loose << &entry;
            continue;
        }
        // A new id gets a null pointer here, which the next test fills. The comparison is strict,
        // so of two rows with the same check number the one earlier in `entries` stays.
        const JournalEntry *&kept = first[entry.attempt];
        if (!kept || entry.check < kept->check)
            kept = &entry;
    }
    QList<const JournalEntry *> chosen = loose;
    // A second walk over the rows, comparing addresses, keeps the chosen ones in the order given;
    // walking the hash would lose it.
    for (const JournalEntry &entry : entries) {
        if (!entry.attempt.isEmpty() && first.value(entry.attempt) == &entry)
            chosen << &entry;
    }
    return chosen;
}

// A first check as the analysis reads it: the questions and whether each was right.
struct Scored
{
    // The four lists grow together: index k means the same position in each.
    QList<qint64> questions;
    QList<int> letters; // letterIndex() of each position's mark
    QList<bool> right;
    QList<QString> keys;
    int total = 0;
};

Scored scored(const JournalEntry &entry)
{
    Scored s;
    // A damaged row may hold lists of different lengths, so only positions present in all three
    // are read.
    const qsizetype positions =
        std::min({entry.questions.size(), entry.answers.size(), entry.keys.size()});
    QSet<qint64> seen;
    for (qsizetype k = 0; k < positions; ++k) {
        // A question twice in one row (a damaged journal) is taken once.
        if (seen.contains(entry.questions[k]))
            continue;
        seen.insert(entry.questions[k]);
        const int letter = letterIndex(entry.answers[k]);
        // Without the first test a blank mark against an unreadable key would compare -1 with -1
        // and count as right.
        const bool right = letter >= 0 && letter == letterIndex(entry.keys[k]);
        s.questions << entry.questions[k];
        s.letters << letter;
        s.right << right;
        s.keys << entry.keys[k];
        s.total += right ? 1 : 0;
    }
    return s;
}

// The Pearson correlation of paired values; none when either side does not vary.
std::optional<double> correlation(const QList<double> &x, const QList<double> &y)
{
    // Both lists must be equally long, since y is indexed by the length of x. For x = 1, 1, 0, 0
    // and y = 3, 2, 1, 0 the sums are sxy = 2, sxx = 1 and syy = 5, which gives 2 / √5, about
    // 0.89.
    const qsizetype n = x.size();
    if (n < 2)
        return std::nullopt;
    double mx = 0, my = 0;
    for (qsizetype i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(n);
    my /= double(n);
    double sxy = 0, sxx = 0, syy = 0;
    for (qsizetype i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    // Sums of squares this small are rounding, not variation.
    if (sxx < 1e-12 || syy < 1e-12)
        return std::nullopt;
    // Rounding can carry the quotient slightly past 1 or -1, so it is cut back to the range.
    return std::clamp(sxy / std::sqrt(sxx * syy), -1.0, 1.0);
}

QStringList flagsOf(const ItemAnalysis::Item &item)
{
    using namespace ItemAnalysis;
    // Too few answers is the sole flag then, since indices from so few answers would mislead.
    // Answers are counted here, not draws: 30 draws with 19 letters marked is still too few.
    if (item.answered < kEnoughAnswers)
        return {kTooFewAnswers};
    QStringList flags;
    // The limits themselves are not flagged: 18 right of 20 gives 0.9 and passes, 19 of 20 gives
    // 0.95 and is flagged.
    if (item.facility > kTooEasy)
        flags << QStringLiteral("слишком лёгкий");
    if (item.facility < kTooHard)
        flags << QStringLiteral("слишком трудный");
    // A negative index gets this stronger flag alone, not the weak one as well. An index that
    // could not be computed counts as weak.
    if (item.discrimination && *item.discrimination < 0)
        flags << QStringLiteral("сильные ошибаются чаще слабых");
    else if (!item.discrimination || *item.discrimination < kWeakDiscrimination)
        flags << QStringLiteral("плохо различает");
    const int key = letterIndex(item.key);
    for (int letter = 0; letter < 4; ++letter) {
        // An unreadable key leaves nothing to compare with, so no letter is flagged. A tie with
        // the right letter is not flagged, and several wrong letters can each add a flag.
        if (key >= 0 && letter != key && item.chosen[size_t(letter)] > item.chosen[size_t(key)])
            flags << QStringLiteral("неверный %1 выбирают чаще верного")
                         .arg(QLatin1Char(kLetters[letter]));
    }
    return flags;
}

QString decimal(double value)
{
    // The locale is fixed, so 0.756 becomes "0,76" whatever the computer's own settings are.
    return QLocale(QLocale::Russian).toString(value, 'f', 2);
}

// These are positions in the lists that titles() and row() return. A column added or moved there
// must be moved here and in writeXlsx() too.
constexpr int kTextColumn = 1;
constexpr int kKeyColumn = 10;
constexpr int kFlagsColumn = 11;

} // namespace

namespace ItemAnalysis {

double Item::share(int letter) const
{
    // The divisor is the answers, not the draws, so the four shares add up to 1 once anyone has
    // answered: 5 marks of 20 answers give 0.25. The letter must be 0 to 3, as it indexes the
    // array unchecked.
    return answered > 0 ? double(chosen[size_t(letter)]) / answered : 0.0;
}

QList<qint64> drawnNumbers(const QList<JournalEntry> &entries)
{
    // Takes the later checks of an attempt as well, so it covers every question analyse() can meet
    // in the same rows.
    QSet<qint64> numbers;
    for (const JournalEntry &entry : entries) {
        for (const qint64 number : entry.questions)
            numbers.insert(number);
    }
    QList<qint64> sorted(numbers.begin(), numbers.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

Report analyse(const QList<JournalEntry> &entries, const QHash<qint64, QString> &texts)
{
    Report report;
    report.rows = int(entries.size());
    QList<Scored> attempts;
    for (const JournalEntry *entry : firstChecks(entries)) {
        attempts << scored(*entry);
        report.marks[entry->mark] += 1;
    }
    report.attempts = int(attempts.size());

    // Each question's answers and, for the correlation, its pairs of (right, rest of attempt).
    struct Pairs
    {
        // The same index in both lists is the same attempt, as correlation() needs.
        QList<double> item, rest;
    };
    // An ordered map, so the report's items come out by question number.
    QMap<qint64, Item> items;
    QMap<qint64, Pairs> pairs;
    // The rows come newest first: the first key met is the newest.
    for (const Scored &attempt : attempts) {
        for (qsizetype k = 0; k < attempt.questions.size(); ++k) {
            Item &item = items[attempt.questions[k]];
            item.number = attempt.questions[k];
            if (item.drawn == 0)
                item.key = attempt.keys[k];
            item.drawn += 1;
            // A blank mark is -1 and must not index `chosen`. The question still counts as drawn,
            // which lowers its facility.
            if (attempt.letters[k] >= 0) {
                item.answered += 1;
                item.chosen[size_t(attempt.letters[k])] += 1;
            }
            item.right += attempt.right[k] ? 1 : 0;
            Pairs &p = pairs[item.number];
            p.item << (attempt.right[k] ? 1.0 : 0.0);
            // The question's own point is taken out: with a total of 15, the rest is 14 if it was
            // right and 15 if it was wrong.
            p.rest << double(attempt.total - (attempt.right[k] ? 1 : 0));
        }
    }
    // Runs only after all attempts are counted. An item exists only because some attempt drew it,
    // so `drawn` is at least 1 here.
    for (Item &item : items) {
        item.facility = double(item.right) / item.drawn;
        item.discrimination = correlation(pairs[item.number].item, pairs[item.number].rest);
        const auto text = texts.constFind(item.number);
        item.removed = text == texts.constEnd();
        item.text = item.removed ? kRemovedText : *text;
        // Must follow the lines above, since the flags are judged from the facility and the
        // discrimination.
        item.flags = flagsOf(item);
        report.items << item;
    }

    // KR-20 with each attempt's own questions: k/(k−1)·(1 − mean Σpq / variance of the totals).
    if (attempts.size() >= 2) {
        double sumPq = 0, mean = 0, positions = 0;
        for (const Scored &attempt : attempts) {
            for (const qint64 number : attempt.questions) {
                // Uses the facility set in the loop above; before that loop it would still be 0
                // and the sum would vanish.
                const double p = items[number].facility;
                sumPq += p * (1 - p);
            }
            mean += attempt.total;
            positions += double(attempt.questions.size());
        }
        const double n = double(attempts.size());
        mean /= n;
        sumPq /= n;
        const double k = positions / n;
        double variance = 0;
        for (const Scored &attempt : attempts)
            variance += (attempt.total - mean) * (attempt.total - mean);
        // Divided by n, not n − 1, to match p·q, which is a variance of the same kind.
        variance /= n;
        // One position would divide by zero, and equal totals leave no variance; the reliability
        // then stays unset. With k = 20, a mean Σpq of 4 and a variance of 16 it is 20/19 · 0.75,
        // about 0.79. It can be negative when Σpq exceeds the variance.
        if (k > 1 && variance > 1e-12)
            report.reliability = k / (k - 1) * (1 - sumPq / variance);
    }
    return report;
}

QHash<qint64, QString> bankTexts(const QString &folder, const QList<qint64> &numbers)
{
    // The folder and the read-only mode are set before the bank is opened.
    QuestionBank bank;
    bank.setLocation(folder);
    bank.setReadOnly(true);
    bank.open();
    QHash<qint64, QString> texts;
    // A few hundred numbers a statement keeps within any server's limit of bound values.
    constexpr qsizetype kChunk = 200;
    // 450 numbers go as 200, 200 and 50. A number the bank no longer holds gets no entry, which
    // analyse() takes as a removed question.
    for (qsizetype start = 0; start < numbers.size(); start += kChunk) {
        for (const QuestionRecord &record : bank.reader().records(numbers.mid(start, kChunk)))
            texts.insert(record.nomer, record.value(Field::Vopros));
    }
    return texts;
}

QStringList titles()
{
    return {QStringLiteral("Номер"),   QStringLiteral("Вопрос"),       QStringLiteral("Выпадал"),
            QStringLiteral("Отвечен"), QStringLiteral("Лёгкость"),     QStringLiteral("Различение"),
            QStringLiteral("Доля A"),  QStringLiteral("Доля B"),       QStringLiteral("Доля C"),
            QStringLiteral("Доля D"),  QStringLiteral("Верный ответ"), QStringLiteral("Отметки")};
}

QStringList row(const Item &item)
{
    // The order must match titles(). An undefined discrimination shows as a dash, so that it is
    // not taken for zero.
    QStringList fields{QString::number(item.number),
                       item.text,
                       QString::number(item.drawn),
                       QString::number(item.answered),
                       decimal(item.facility),
                       item.discrimination ? decimal(*item.discrimination) : QStringLiteral("—")};
    for (int letter = 0; letter < 4; ++letter)
        fields << decimal(item.share(letter));
    fields << item.key << item.flags.join(QStringLiteral("; "));
    return fields;
}

bool isNumberColumn(int column)
{
    return column != kTextColumn && column != kKeyColumn && column != kFlagsColumn;
}

QByteArray csv(const Report &report)
{
    QList<QStringList> rows{titles()};
    for (const Item &item : report.items) {
        QStringList fields = row(item);
        // The texts come from the bank and the journal, which a server's other users may have
        // written: none may become a formula.
        for (const int column : {kTextColumn, kKeyColumn, kFlagsColumn})
            fields[column] = TableExport::inert(fields[column]);
        rows << fields;
    }
    return TableExport::csv(rows);
}

void writeCsv(const QString &path, const Report &report)
{
    // The whole table is built in memory before writeFile() is called.
    TableExport::writeFile(path, csv(report));
}

void writeXlsx(const QString &path, const Report &report)
{
    const auto width = [](int column) {
        return column == kTextColumn ? 50 : (column == kFlagsColumn ? 40 : 11);
    };
    TableExport::writeWorkbook(
        path, "Вопросы", titles(), width, [&report](lxw_workbook *workbook, lxw_worksheet *sheet) {
            lxw_format *hundredths = workbook_add_format(workbook);
            format_set_num_format(hundredths, "0.00");
            for (int r = 0; r < report.items.size(); ++r) {
                const Item &item = report.items[r];
                // Sheet rows count from 0, and row 0 is left to the titles.
                const lxw_row_t line = lxw_row_t(r + 1);
                // The numbers exactly, not as the view rounds them; an undefined index stays
                // empty.
                QList<std::optional<double>> numbers{double(item.number), std::nullopt,
                                                     double(item.drawn),  double(item.answered),
                                                     item.facility,       item.discrimination};
                // After this, the list holds columns 0 to 9, with an empty place for the
                // question's text. Columns 10 and 11 are text, so the loop below does not look
                // them up here.
                for (int letter = 0; letter < 4; ++letter)
                    numbers << item.share(letter);
                const QStringList fields = row(item);
                for (int column = 0; column < fields.size(); ++column) {
                    if (!isNumberColumn(column))
                        worksheet_write_string(sheet, line, lxw_col_t(column),
                                               fields[column].toUtf8().constData(), nullptr);
                    else if (numbers[column])
                        worksheet_write_number(sheet, line, lxw_col_t(column), *numbers[column],
                                               column >= 4 ? hundredths : nullptr);
                }
            }
        });
}

} // namespace ItemAnalysis
