#include "exam.h"

#include "bankerror.h"
#include "banksource.h"
#include "examtexts.h"
#include "journal.h"
#include "keptchecks.h"

#include <QSysInfo>
#include <QUuid>

namespace {

// The connection of a sitting on a server: draws and checks, nothing else.
std::unique_ptr<BankConnection> examConnection(const BankSource &source)
{
    return std::make_unique<BankConnection>(QStringLiteral("exam"), source,
                                            BankServer::Access::Exam, BankFile::Access::ReadOnly);
}

// Sends the kept checks on the connection, oldest first, but the one of that id; into `sent`,
// what came of the last one of that attempt the server graded or refused. False when the server
// did not answer: the rest wait.
bool sendKept(const BankConnection &connection, const QString &bank, const QString &attempt,
              std::optional<ServerExam::Sent> &sent, const QString &except = QString())
{
    for (const KeptChecks::Kept &kept : KeptChecks::of(bank)) {
        if (kept.check.id == except)
            continue;
        const ServerExam::Sent one = ServerExam::check(connection, kept.check);
        if (one.outcome == ServerExam::Sent::Outcome::Away)
            return false;
        KeptChecks::forget(kept);
        if (kept.check.attempt == attempt)
            sent = one;
    }
    return true;
}

} // namespace

Exam::Exam(const QString &folder) : m_folder(folder)
{
    m_bank.setLocation(folder);
    // A student's account may read the bank and nothing more.
    m_bank.setReadOnly(true);
}

Exam::~Exam() = default;

void Exam::setStudent(const QString &student, const QString &group)
{
    m_student = std::make_pair(student, group);
}

bool Exam::start()
{
    const BankSource source = BankSource::of(m_folder, false);
    m_checks = 0;
    m_began = QDateTime::currentDateTimeUtc();
    if (source.server) {
        m_server = source.server->shown();
        if (!m_connection)
            m_connection = examConnection(source);
        std::optional<ServerExam::Sent> earlier;
        sendKept(*m_connection, *m_server, QString(), earlier);
        return drawFromServer();
    }
    m_server.reset();
    m_connection.reset();
    m_bank.open();
    if (!m_attempt.draw(m_bank))
        return false;
    m_attemptId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return true;
}

bool Exam::drawFromServer()
{
    std::optional<ServerExam::Drawn> drawn = ServerExam::draw(*m_connection);
    if (!drawn)
        return false;
    m_attempt.setQuestions(drawn->questions);
    m_attemptId = drawn->attempt;
    return true;
}

Exam::Checked Exam::check()
{
    if (m_server)
        return checkOnServer();
    const int count = m_attempt.grade();
    return {true, count, m_student ? writeJournal(count) : QString()};
}

Exam::Checked Exam::checkOnServer()
{
    ServerExam::Check check;
    check.attempt = m_attemptId;
    check.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (int position = 1; position <= Attempt::kSize; ++position)
        check.letters << m_attempt.mark(position);
    if (m_student) {
        check.student = m_student->first;
        check.group = m_student->second;
    }
    check.computer = QSysInfo::machineHostName();
    // Kept before it is sent: a program that ends at any moment loses no check the student made.
    KeptChecks::keep(*m_server, check);
    // Checks kept from before go first, in the order they were made.
    std::optional<ServerExam::Sent> earlier;
    if (!sendKept(*m_connection, *m_server, m_attemptId, earlier, check.id))
        return {false, 0, QString()};
    const ServerExam::Sent sent = ServerExam::check(*m_connection, check);
    if (sent.outcome == ServerExam::Sent::Outcome::Away)
        return {false, 0, QString()};
    KeptChecks::forgetCheck(check.id);
    if (sent.outcome == ServerExam::Sent::Outcome::Refused)
        throw BankError(ExamTexts::kAnswersRefused + sent.why);
    m_attempt.setCorrectCount(sent.graded.correct);
    return {true, sent.graded.correct, QString()};
}

QString Exam::writeJournal(int count)
{
    JournalEntry entry;
    entry.attempt = m_attemptId;
    entry.check = ++m_checks;
    entry.student = m_student->first;
    entry.group = m_student->second;
    entry.computer = QSysInfo::machineHostName();
    entry.began = m_began;
    entry.checked = QDateTime::currentDateTimeUtc();
    entry.correct = count;
    entry.mark = Attempt::markOf(count);
    for (int position = 1; position <= Attempt::kSize; ++position) {
        entry.questions << m_attempt.number(position);
        entry.answers << m_attempt.mark(position);
        entry.keys << m_attempt.key(position);
    }
    try {
        Journal::write(m_folder, entry);
    } catch (const BankError &e) {
        return QStringLiteral("Результат проверки не записан в журнал результатов.\n") + e.text();
    }
    return QString();
}

bool Exam::hasKeptChecks() const
{
    return m_server && !KeptChecks::of(*m_server).isEmpty();
}

std::optional<ServerExam::Sent> Exam::sendKeptChecks(const QString &folder, const QString &attempt)
{
    try {
        const BankSource source = BankSource::of(folder, false);
        if (!source.server || KeptChecks::of(source.server->shown()).isEmpty())
            return std::nullopt;
        std::optional<ServerExam::Sent> sent;
        sendKept(*examConnection(source), source.server->shown(), attempt, sent);
        return sent;
    } catch (const BankError &) {
        return std::nullopt; // the server is still away: the checks wait
    }
}
