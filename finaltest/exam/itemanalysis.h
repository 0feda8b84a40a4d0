#pragma once

#include "journal.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// How the bank's questions worked in the attempts of the journal: for every question drawn, how
// often it was drawn, answered and answered right, how answering it right goes with the rest of
// the attempt, and which letters were marked; for the whole test, its reliability and the marks.
//
// Only the first check of each attempt counts: a student who checks again has seen the mark and
// changes answers by trial and error, which says nothing about the questions.
//
// Discrimination is the point-biserial correlation between the question (right or not) and the
// rest of the attempt (the right answers at the other positions). Every attempt that drew the
// question takes part, where the upper-minus-lower 27 % index would drop the middle half of a
// class of thirty and leave a handful of students per question; and since each attempt draws its
// own twenty questions, the rest of the attempt is the only total the attempts share. The
// question is left out of that total so that it does not correlate with itself.
//
// Reliability is KR-20 over the first checks. The attempts draw different questions, so the sum
// of the items' variances is taken for each attempt over the questions it drew (each question's
// p·q from its facility), averaged over the attempts; for a bank of exactly twenty questions this
// is the usual KR-20.
namespace ItemAnalysis {

// The flags' thresholds, and how many answers a question needs before it is judged at all.
inline constexpr double kTooEasy = 0.9;
inline constexpr double kTooHard = 0.2;
inline constexpr double kWeakDiscrimination = 0.2;
inline constexpr int kEnoughAnswers = 20;

inline constexpr auto kLetters = "ABCD";

struct Item
{
    qint64 number = 0;
    QString text;         // as the bank holds it now
    bool removed = false; // drawn, but no longer in the bank
    int drawn = 0;
    int answered = 0; // a letter marked
    int right = 0;
    double facility = 0; // right / drawn: an unanswered question counts as a wrong one
    std::optional<double> discrimination; // none when either side does not vary
    std::array<int, 4> chosen{};          // attempts that marked A, B, C, D
    QString key;                          // the right letter as the newest row had it
    QStringList flags;

    // The share of the answers that marked the letter (0 … 3 for A … D); 0 with no answer.
    double share(int letter) const;
};

struct Report
{
    QList<Item> items; // by number
    int attempts = 0;  // first checks counted
    int rows = 0;      // journal rows given
    std::optional<double> reliability;
    QMap<int, int> marks; // the mark of each first check → how many
};

// The numbers of the questions the rows drew, each once.
QList<qint64> drawnNumbers(const QList<JournalEntry> &entries);

// The report over the rows given (filtered as the teacher chose). A row's letters and keys may
// be anything a forged or damaged journal holds: a position counts as right only when its letter
// is one of A–D and equals the key, and positions past the shortest of the row's lists are
// ignored.
// `texts` holds what the bank holds now under each number; a number missing from it is a question
// removed since.
Report analyse(const QList<JournalEntry> &entries, const QHash<qint64, QString> &texts);

// The texts of those questions that the bank in the program folder still holds, read in one go
// as the teacher's connection sees them. Throws BankError.
QHash<qint64, QString> bankTexts(const QString &folder, const QList<qint64> &numbers);

// What the flags column shows for too few answers.
inline const QString kTooFewAnswers = QStringLiteral("мало данных");
inline const QString kRemovedText = QStringLiteral("(вопрос удалён из банка)");

// The view's columns, and an item's texts in the same order (shares and indices with two
// decimals and a decimal comma, as a Russian spreadsheet reads them).
QStringList titles();
QStringList row(const Item &item);
// The columns that hold numbers, for the workbook and for sorting.
bool isNumberColumn(int column);

QByteArray csv(const Report &report);
// As the journal's export: in one step, a pipe or device under the name refused. Throw BankError.
void writeCsv(const QString &path, const Report &report);
void writeXlsx(const QString &path, const Report &report);

} // namespace ItemAnalysis
