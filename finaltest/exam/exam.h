#pragma once

#include "attempt.h"
#include "questionbank.h"
#include "serverexam.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class BankConnection;

// One sitting of the final test, wherever its bank lies, without its window. From the file
// Test.db the questions are drawn here and graded against their keys here, and this computer
// writes the journal row. From a lab's server the server draws and grades, and writes the
// journal row itself; the keys never reach this computer. A check the server cannot take when
// it is made is kept on this computer and sent when the server answers again.
class Exam
{
public:
    // The bank is looked for in that folder.
    explicit Exam(const QString &folder);
    ~Exam();
    Exam(const Exam &) = delete;
    Exam &operator=(const Exam &) = delete;

    const QString &folder() const { return m_folder; }
    // The file bank's handle, set up for reading only.
    QuestionBank &bank() { return m_bank; }
    // Who sits the test, when the results journal is on: each check then goes into the journal.
    void setStudent(const QString &student, const QString &group);

    // Draws a new attempt: false, with nothing drawn, when the bank holds fewer than
    // Attempt::kSize questions. Checks kept from before go to the server first. Throws BankError.
    bool start();
    Attempt &attempt() { return m_attempt; }
    const Attempt &attempt() const { return m_attempt; }

    struct Checked
    {
        // False: the server did not answer, and the answers wait on this computer.
        bool graded = false;
        int correct = 0;
        // On a file bank: why the journal row of a graded check was not written, if it was not.
        QString journalFailure;
    };
    // Grades the marks of the attempt, every position marked. On a server, throws BankError
    // when the server refuses the check or the answers cannot be kept on this computer.
    Checked check();

    // Whether checks of this bank wait on this computer for the server.
    bool hasKeptChecks() const;
    // Sends the checks kept for this bank, oldest first, on a connection of the calling
    // thread's own. What the server said to the last check of that attempt it graded or
    // refused, when it did. Never throws.
    static std::optional<ServerExam::Sent> sendKeptChecks(const QString &folder,
                                                          const QString &attempt);
    // The server's id of the attempt, or this computer's for a file bank.
    const QString &attemptId() const { return m_attemptId; }
    bool isOnServer() const { return m_server.has_value(); }

private:
    bool drawFromServer();
    Checked checkOnServer();
    // Writes the check just graded in the file's journal; why it could not, or nothing.
    QString writeJournal(int count);

    QString m_folder;
    QuestionBank m_bank;
    // Set on a bank on a server: its address as the students' computers reach it.
    std::optional<QString> m_server;
    std::unique_ptr<BankConnection> m_connection;
    Attempt m_attempt;
    std::optional<std::pair<QString, QString>> m_student;
    QString m_attemptId;
    QDateTime m_began;
    int m_checks = 0;
};
