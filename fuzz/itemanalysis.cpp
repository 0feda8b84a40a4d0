#include "itemanalysis.h"
#include "fuzzcheck.h"

#include <cmath>

// The item analysis of journal rows as a server's table or a copied file may hold them, whoever
// wrote them: a line a row, its fields split by tabs as the journal stores them (the attempt,
// the check, the numbers, the letters with "-" for none, the keys, the mark). Whatever the rows,
// the report's counts agree, its shares and indices stay in their ranges, and the export has a
// line for every question.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCheck::require;
    QList<JournalEntry> rows;
    for (const QByteArray &line : FuzzCheck::bytesOf(data, size).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        JournalEntry e;
        e.attempt = QString::fromUtf8(fields.value(0));
        e.check = fields.value(1).toInt();
        for (const QByteArray &number : fields.value(2).split(' '))
            e.questions << number.toLongLong();
        for (const int column : {3, 4}) {
            QStringList letters;
            for (const QByteArray &letter : fields.value(column).split(' '))
                letters << (letter == "-" ? QString() : QString::fromUtf8(letter));
            (column == 3 ? e.answers : e.keys) = letters;
        }
        e.mark = fields.value(5).toInt();
        rows << e;
    }
    const ItemAnalysis::Report report = ItemAnalysis::analyse(rows, {{1, QStringLiteral("=1")}});
    require(report.rows == rows.size(), "every row is counted");
    require(report.attempts <= report.rows, "no more attempts than rows");
    int marks = 0;
    for (const int count : report.marks)
        marks += count;
    require(marks == report.attempts, "a mark for every attempt");
    for (const ItemAnalysis::Item &item : report.items) {
        const QString number = QString::number(item.number);
        require(item.right <= item.answered && item.answered <= item.drawn && item.drawn > 0,
                "right ≤ answered ≤ drawn", number);
        require(item.drawn <= report.attempts, "drawn at most once an attempt", number);
        require(item.facility >= 0 && item.facility <= 1, "facility within 0 … 1", number);
        require(!item.discrimination ||
                    (std::isfinite(*item.discrimination) && std::abs(*item.discrimination) <= 1),
                "discrimination within −1 … 1", number);
        int chosen = 0;
        for (int letter = 0; letter < 4; ++letter)
            chosen += item.chosen[size_t(letter)];
        require(chosen == item.answered, "the letters add up to the answers", number);
        require(item.removed == (item.number != 1), "a question not in the bank is removed",
                number);
        require(!item.flags.isEmpty() || item.answered >= ItemAnalysis::kEnoughAnswers,
                "too few answers are said", number);
    }
    require(!report.reliability || std::isfinite(*report.reliability), "reliability is a number");
    const QByteArray csv = ItemAnalysis::csv(report);
    require(csv.count("\r\n") == report.items.size() + 1, "a CSV line for every question");
    return 0;
}
