#include "attempt.h"

#include "questionbank.h"
#include "testtexts.h"

#include <algorithm>
#include <chrono>

namespace {

// Misses of a guessed number allowed before the draw switches to picking by rank: a bank with
// few gaps never gets there, one with many gaps would otherwise guess for long.
constexpr int kMaxMisses = 200;

// Draws made again when a record is removed between picking its number and reading it.
constexpr int kMaxDraws = 5;

} // namespace

bool Attempt::draw(const QuestionBank &bank, std::mt19937_64 &random)
{
    if (!bank.hasAtLeast(kSize))
        return false;
    for (int tries = 0; tries < kMaxDraws; ++tries) {
        if (drawOnce(bank, random)) {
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

bool Attempt::drawOnce(const QuestionBank &bank, std::mt19937_64 &random)
{

    // A number guessed in the range of the bank's numbers is taken when a record bears it and it
    // is not drawn yet; each taken number is thus uniform among the records still free. After
    // too many misses, a rank among all records does the same without guessing.
    const auto [lowest, highest] = bank.numberRange();
    std::uniform_int_distribution<qint64> guess(lowest, highest);
    std::array<qint64, kSize> numbers{};
    int misses = 0;
    qint64 count = -1;
    for (int position = 0; position < kSize; ++position) {
        const auto taken = numbers.begin() + position;
        for (;;) {
            qint64 candidate;
            if (misses < kMaxMisses) {
                candidate = guess(random);
                if (std::find(numbers.begin(), taken, candidate) != taken ||
                    !bank.exists(candidate)) {
                    ++misses;
                    continue;
                }
            } else {
                if (count < 0)
                    count = bank.recordCount();
                candidate =
                    bank.numberAtRank(std::uniform_int_distribution<qint64>(0, count - 1)(random));
                if (std::find(numbers.begin(), taken, candidate) != taken)
                    continue;
            }
            numbers[size_t(position)] = candidate;
            break;
        }
    }
    std::array<QuestionRecord, kSize> questions;
    for (size_t i = 0; i < numbers.size(); ++i) {
        std::optional<QuestionRecord> record = bank.record(numbers[i]);
        if (!record)
            return false;
        questions[i] = std::move(*record);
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
    for (const TestTexts::MarkRow &row : TestTexts::kMarks) {
        if (correctCount >= row.from)
            return QString::fromUtf8(row.text);
    }
    return QString::fromUtf8(TestTexts::kMarks.back().text);
}

int Attempt::markOf(int correctCount)
{
    for (const TestTexts::MarkRow &row : TestTexts::kMarks) {
        if (correctCount >= row.from)
            return row.mark;
    }
    return TestTexts::kMarks.back().mark;
}
