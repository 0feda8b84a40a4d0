#pragma once

#include "attempt.h"
#include "questionrecord.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class BankConnection;

// The final test on a lab's server: the server draws an attempt's questions and grades its
// answers, with the functions course_draw and course_check of labexam.sql. The questions come
// without their keys; the keys, the grading and the journal row of a check stay on the server.
namespace ServerExam {

struct Drawn
{
    QString attempt; // the server's id of the attempt
    std::array<QuestionRecord, Attempt::kSize> questions;
};

// Draws a new attempt in one statement. Nothing when the bank holds fewer than Attempt::kSize
// questions. Throws BankError.
std::optional<Drawn> draw(const BankConnection &connection);

// A check as it goes to the server, and as it is kept on the computer until the server has
// graded it.
struct Check
{
    QString attempt;
    QString id; // given by the computer, so that a check sent twice is graded once
    QStringList letters;
    // Who checks, when the results journal is on; the check then writes its row.
    std::optional<QString> student;
    QString group;
    QString computer;
};

struct Graded
{
    int correct = 0;
    int mark = 0;
    int check = 0; // which check of its attempt, 1, 2 …
};

// What came of sending a check.
struct Sent
{
    enum class Outcome {
        Graded,  // graded and recorded
        Away,    // the server did not answer: send it again later
        Refused, // the server will never grade it (an attempt it does not know, wrong letters)
    };
    Outcome outcome = Outcome::Away;
    Graded graded;
    QString why; // for Away and Refused: the server's or the driver's words
};

// Sends the check in one statement. Never throws.
Sent check(const BankConnection &connection, const Check &check);

} // namespace ServerExam
