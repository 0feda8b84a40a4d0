#include "attempt.h"

#include "examtexts.h"
#include "questionbank.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <chrono>

namespace {

// Misses of a guessed number allowed before the draw switches to picking by rank: a bank with
// few gaps never gets there, one with many gaps would otherwise guess for long.
constexpr int kMaxMisses = 200;

// Guesses read beyond those expected to hit, so that a few misses cost no second statement.
constexpr int kSpareGuesses = 4;

// Draws made again when a record is removed between picking its number and reading it.
constexpr int kMaxDraws = 5;

} // namespace

bool Attempt::draw(const QuestionBank &bank, std::mt19937_64 &random)
{
    for (int tries = 0; tries < kMaxDraws; ++tries) {
        const auto range = bank.reader().numberRangeOfAtLeast(kSize);
        if (!range)
            return false;
        if (drawOnce(bank, *range, random)) {
            m_drawn = true;
            return true;
        }
    }
    throw BankError(QStringLiteral("Вопросы банка удаляются быстрее, чем их удаётся прочитать. "
                                   "Попробуйте начать тест ещё раз."));
}

void Attempt::setQuestions(const std::array<QuestionRecord, kSize> &questions)
{
    m_questions = questions;
    m_drawn = true;
}

bool Attempt::drawOnce(const QuestionBank &bank, std::pair<qint64, qint64> range,
                       std::mt19937_64 &random)
{
    // A number guessed in the range of the bank's numbers is taken when a record bears it and it
    // is not drawn yet; each taken number is thus uniform among the records still free. After
    // too many misses, a rank among all records does the same without guessing. Guesses are
    // read in batches, one statement for many, and taken in the order they were made, which
    // draws exactly as reading them one by one would.
    std::uniform_int_distribution<qint64> guess(range.first, range.second);
    QList<qint64> numbers;
    QHash<qint64, QuestionRecord> read;
    int misses = 0;
    while (numbers.size() < kSize && misses < kMaxMisses) {
        QList<qint64> guesses;
        // As many guesses as should hit at the rate of hits so far, and a few more: every
        // guess read is a whole record, texts and all. With no hit yet, the rate is taken as if
        // the next guess were one.
        const qsizetype hits = numbers.size();
        const qsizetype missing = kSize - hits;
        const qsizetype tried = hits + misses;
        const qsizetype expected =
            hits == 0 ? missing * (tried + 1) : (missing * tried + hits - 1) / hits;
        const qsizetype batch =
            std::min<qsizetype>(expected + kSpareGuesses, kMaxMisses - misses + kSize);
        for (qsizetype i = 0; i < batch; ++i)
            guesses << guess(random);
        for (QuestionRecord &record : bank.reader().records(guesses))
            read.insert(record.nomer, std::move(record));
        for (const qint64 candidate : guesses) {
            if (numbers.size() == kSize || misses == kMaxMisses)
                break;
            if (numbers.contains(candidate) || !read.contains(candidate))
                ++misses;
            else
                numbers << candidate;
        }
    }
    if (numbers.size() < kSize) {
        std::uniform_int_distribution<qint64> rank(0, bank.recordCount() - 1);
        QList<qint64> ranked;
        while (numbers.size() < kSize) {
            const qint64 candidate = bank.reader().numberAtRank(rank(random));
            if (!numbers.contains(candidate)) {
                numbers << candidate;
                if (!read.contains(candidate))
                    ranked << candidate;
            }
        }
        for (QuestionRecord &record : bank.reader().records(ranked))
            read.insert(record.nomer, std::move(record));
    }

    std::array<QuestionRecord, kSize> questions;
    for (int i = 0; i < kSize; ++i) {
        const auto record = read.constFind(numbers[i]);
        if (record == read.constEnd())
            return false; // removed since it was picked
        questions[size_t(i)] = *record;
    }
    m_questions = std::move(questions);
    return true;
}

bool Attempt::draw(const QuestionBank &bank)
{
    std::random_device entropy;
    std::seed_seq seed{
        quint64(std::chrono::high_resolution_clock::now().time_since_epoch().count()),
        quint64(entropy()), quint64(entropy())};
    std::mt19937_64 random(seed);
    return draw(bank, random);
}

int Attempt::firstUnmarked() const
{
    for (int position = 1; position <= kSize; ++position) {
        if (mark(position).isEmpty())
            return position;
    }
    return 0;
}

int Attempt::grade()
{
    m_correct = 0;
    for (int position = 1; position <= kSize; ++position) {
        if (!mark(position).isEmpty() && mark(position) == key(position))
            ++m_correct;
    }
    return m_correct;
}

QString Attempt::markText(int correctCount)
{
    for (const ExamTexts::MarkRow &row : ExamTexts::kMarks) {
        if (correctCount >= row.from)
            return QString::fromUtf8(row.text);
    }
    return QString::fromUtf8(ExamTexts::kMarks.back().text);
}

int Attempt::markOf(int correctCount)
{
    for (const ExamTexts::MarkRow &row : ExamTexts::kMarks) {
        if (correctCount >= row.from)
            return row.mark;
    }
    return ExamTexts::kMarks.back().mark;
}
