#pragma once

#include <QString>

#include <array>
#include <random>

class QuestionBank;

// One test attempt without its window: the twenty drawn question numbers, the question on show,
// the answer key taken from the questions as they are shown, the student's marks, and the
// grading of the marks against the key. The testing window only shows what this holds.
class Attempt
{
public:
    static constexpr int kSize = 20;

    // Draws kSize distinct numbers, each uniformly among the records that exist. False, with
    // nothing drawn, when the bank holds fewer than kSize records. Throws BankError.
    bool draw(const QuestionBank &bank, std::mt19937_64 &random);
    // Draws with a generator seeded from the clock and the system's entropy.
    bool draw(const QuestionBank &bank);

    bool isDrawn() const { return m_drawn; }
    // Positions run from 1 to kSize.
    int number(int position) const { return m_numbers[size_t(position - 1)]; }
    QString key(int position) const { return m_key[size_t(position - 1)]; }
    void setKey(int position, const QString &answer) { m_key[size_t(position - 1)] = answer; }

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
    // The text that follows the count in the result message.
    static QString markText(int correctCount);

private:
    std::array<int, kSize> m_numbers{};
    std::array<QString, kSize> m_key;
    std::array<QString, kSize> m_marks;
    int m_position = 1;
    int m_correct = 0;
    bool m_drawn = false;
};
