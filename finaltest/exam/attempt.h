#pragma once

#include "questionrecord.h"

#include <QString>

#include <array>
#include <random>

class QuestionBank;

// One test attempt without its window: the twenty drawn questions, kept whole from the draw to
// the end whatever happens to the bank meanwhile, the question on show, the student's marks, and
// the grading of the marks against the questions' right letters. The testing window only shows
// what this holds.
class Attempt
{
public:
    static constexpr int kSize = 20;

    // Draws kSize distinct records, each uniformly among the records that exist, and keeps them.
    // False, with nothing drawn, when the bank holds fewer than kSize records. Throws
    // BankError.
    bool draw(const QuestionBank &bank, std::mt19937_64 &random);
    // Draws with a generator seeded from the clock and the system's entropy.
    bool draw(const QuestionBank &bank);

    bool isDrawn() const { return m_drawn; }
    // Positions run from 1 to kSize.
    qint64 number(int position) const { return question(position).nomer; }
    const QuestionRecord &question(int position) const { return m_questions[size_t(position - 1)]; }
    // The right letter of a position, as its record holds it; empty for a draw of the server.
    QString key(int position) const { return question(position).value(Field::Otvet); }
    // Takes these questions as the drawn ones.
    void setQuestions(const std::array<QuestionRecord, kSize> &questions);

    // The position of the question on show; the first one at the start.
    int position() const { return m_position; }
    void moveTo(int position) { m_position = position; }

    // The letter marked for a position; empty while none is.
    QString mark(int position) const { return m_marks[size_t(position - 1)]; }
    // Marks a letter for the question on show.
    void markCurrent(const QString &letter) { m_marks[size_t(m_position - 1)] = letter; }
    void setMark(int position, const QString &letter) { m_marks[size_t(position - 1)] = letter; }
    // The first position whose mark is empty, or 0 when every one is marked.
    int firstUnmarked() const;

    // Counts the marks equal to the key, exactly, and keeps the count.
    int grade();
    int correctCount() const { return m_correct; }
    // Keeps a count graded elsewhere: by the server, which alone holds the keys of its draws.
    void setCorrectCount(int count) { m_correct = count; }
    // The text that follows the count in the result message.
    static QString markText(int correctCount);
    // The mark, 2 to 5, that the count earns.
    static int markOf(int correctCount);

private:
    // One go at the draw among the numbers from lowest to highest: false when a drawn record
    // vanished before it was read.
    bool drawOnce(const QuestionBank &bank, std::pair<qint64, qint64> range,
                  std::mt19937_64 &random);

    std::array<QuestionRecord, kSize> m_questions;
    std::array<QString, kSize> m_marks;
    int m_position = 1;
    int m_correct = 0;
    bool m_drawn = false;
};
