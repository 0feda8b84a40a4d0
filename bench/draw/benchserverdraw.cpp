// benchserverdraw: the final test sealed on a PostgreSQL server, as a lab's students sit it.
//
//   benchserverdraw [QUESTIONS [STUDENTS [ROUNDS]]]      (defaults: 1000000 30 10)
//
// Starts a throwaway server of its own with scripts/pgserver, and stops it at the end whatever
// happens. Fills the server's bank with QUESTIONS questions, then prints two tables. First, on
// one student's connection, made as the testing window makes it: the median of the server's draw
// of an attempt against a bare SELECT 1, and of the server's check of an attempt (its journal row
// written) against a bare one-row INSERT committed, both on that same connection. Then the
// slowest draw and check of STUDENTS processes, each with its own connection, that start at the
// same moment, ROUNDS times over, against one student's alone.
#include "attempt.h"
#include "bankerror.h"
#include "banksource.h"
#include "benchbank.h"
#include "serverexam.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// The goals: a draw within five bare SELECT 1, a check within two bare one-row INSERTs
// committed, and a draw or check among a whole lab's at most three times one alone.
constexpr double kDrawRatioGoal = 5.0;
constexpr double kCheckRatioGoal = 2.0;
constexpr double kCrowdRatioGoal = 3.0;

constexpr auto kStudentMode = "--student";

const char *mark(bool met)
{
    return met ? "met" : "**missed**";
}

// The system's monotonic clock, which every process of the run shares.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepUntil(qint64 ns)
{
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns)));
}

// What a signal handler runs to stop the server and remove the scratch folder, made beforehand:
// a handler may only fork and exec.
std::vector<std::string> g_cleanupWords;
std::vector<char *> g_cleanupArgv;

void cleanUpOnSignal(int signal)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execv(g_cleanupArgv[0], g_cleanupArgv.data());
        _exit(127);
    }
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGABRT};

// The throwaway server of this run, its files in a folder of the scratch folder. Stopped when this
// goes, and when a signal ends the run early, so that no server outlives the benchmark.
class Server
{
public:
    explicit Server(const QString &scratch)
        : m_scratch(scratch), m_dir(QDir(scratch).filePath(QStringLiteral("server")))
    {}
    ~Server() { stop(); }

    bool start()
    {
        m_bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
        if (m_bash.isEmpty())
            return false;
        g_cleanupWords = {m_bash.toStdString(),
                          "-c",
                          R"(bash "$0" stop "$1"; rm -rf -- "$2")",
                          PG_SERVER_SCRIPT,
                          QFile::encodeName(m_dir).toStdString(),
                          QFile::encodeName(m_scratch).toStdString()};
        g_cleanupArgv.clear();
        for (std::string &word : g_cleanupWords)
            g_cleanupArgv.push_back(word.data());
        g_cleanupArgv.push_back(nullptr);
        for (const int signal : kCleanupSignals)
            std::signal(signal, cleanUpOnSignal);
        m_started = true;
        if (!script(QStringLiteral("start")))
            return false;
        qputenv("PGPASSFILE", QFile::encodeName(file(QStringLiteral("passfile"))));
        return port() > 0;
    }

    void stop()
    {
        if (!m_started)
            return;
        script(QStringLiteral("stop"));
        for (const int signal : kCleanupSignals)
            std::signal(signal, SIG_DFL);
        m_started = false;
    }

    int port() const { return read(QStringLiteral("port")).toInt(); }
    QString socket() const { return read(QStringLiteral("socket")); }

private:
    QString file(const QString &name) const { return QDir(m_dir).filePath(name); }

    QString read(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    bool script(const QString &action) const
    {
        QProcess run;
        // The table goes to standard output; the script's words belong with the progress.
        run.setStandardOutputFile(QProcess::nullDevice());
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(m_bash, {QStringLiteral(PG_SERVER_SCRIPT), action, m_dir});
        return run.waitForFinished(180000) && run.exitStatus() == QProcess::NormalExit &&
               run.exitCode() == 0;
    }

    QString m_scratch;
    QString m_dir;
    QString m_bash;
    bool m_started = false;
};

// Fills the lab's table with questions 1 to `count`, the same as BenchBanks::write makes, by one
// statement that the server runs by itself; then vacuums it, as the server's own autovacuum would
// long before a lab's students draw, so that it does not start in the middle of the measurement.
// Runs as the administrator, through the socket. The server's words on failure.
QString fillServer(const Server &server, int count)
{
    const QString name = QStringLiteral("benchserverdraw-admin");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.socket());
        db.setPort(server.port());
        db.setUserName(QStringLiteral("course_admin"));
        db.setDatabaseName(QStringLiteral("course"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            const QStringList statements{
                QStringLiteral(
                    "INSERT INTO Test OVERRIDING SYSTEM VALUE "
                    "SELECT n, 'Вопрос номер ' || n || ' о формулах и ссылках на ячейки', "
                    "'Ответ первый на вопрос ' || n, 'Ответ второй на вопрос ' || n, "
                    "'Ответ третий на вопрос ' || n, 'Ответ четвёртый на вопрос ' || n, NULL, "
                    "substr('ABCD', n % 4 + 1, 1) FROM generate_series(1, %1) AS n")
                    .arg(count),
                QStringLiteral("SELECT setval('test_nomer_seq', %1)").arg(count),
                QStringLiteral("VACUUM (ANALYZE) Test"),
                // The yardstick's table: the one right the reader gets here beyond the test.
                QStringLiteral("CREATE TABLE bench_rows (n INTEGER)"),
                QStringLiteral("GRANT INSERT ON bench_rows TO course_reader")};
            for (const QString &sql : statements) {
                if (!query.exec(sql)) {
                    error = query.lastError().text();
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

// The folder of a lab computer: test.ini naming the bank on the server, for reading.
bool writeLabSettings(const QString &folder, int port)
{
    QFile file(QDir(folder).filePath(QStringLiteral("test.ini")));
    const QByteArray text =
        "[General]\nBank=postgresql://course_reader@127.0.0.1:" + QByteArray::number(port) +
        "/course\n";
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// A student's computer: the connection the testing window makes, and what it asks the server.
class Student
{
public:
    explicit Student(const QString &folder, int seed)
        : m_connection(QStringLiteral("student"), BankSource::of(folder, false),
                       BankServer::Access::Exam, BankFile::Access::ReadOnly),
          m_random(quint64(seed))
    {}

    // The server's draw of a new attempt.
    void draw()
    {
        const std::optional<ServerExam::Drawn> drawn = ServerExam::draw(m_connection);
        if (!drawn)
            throw BankError(QStringLiteral("nothing drawn"));
        m_attempt = drawn->attempt;
    }
    // The server's check of the attempt, random letters marked, with the journal's row.
    void check()
    {
        ServerExam::Check check;
        check.attempt = m_attempt;
        check.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        std::uniform_int_distribution<int> letter(0, 3);
        for (int position = 0; position < Attempt::kSize; ++position)
            check.letters << QString(QChar(u'A' + letter(m_random)));
        check.student = QStringLiteral("Студент");
        check.group = QStringLiteral("9А");
        check.computer = QStringLiteral("pc");
        const ServerExam::Sent sent = ServerExam::check(m_connection, check);
        if (sent.outcome != ServerExam::Sent::Outcome::Graded)
            throw BankError(sent.why);
    }
    // The yardsticks, on the same connection.
    void bare(const QString &sql)
    {
        QSqlQuery query(m_connection.db());
        if (!query.exec(sql))
            throw BankError(query.lastError().text());
    }

private:
    BankConnection m_connection;
    std::mt19937_64 m_random;
    QString m_attempt;
};

struct Result
{
    double select, draw, insert, check;
};

Result measure(const QString &folder)
{
    Student student(folder, 7);
    Result result{};
    result.select = medianMicroseconds(2001, [&] { student.bare(QStringLiteral("SELECT 1")); });
    result.draw = medianMicroseconds(501, [&] { student.draw(); });
    result.insert = medianMicroseconds(
        2001, [&] { student.bare(QStringLiteral("INSERT INTO bench_rows (n) VALUES (1)")); });
    result.check = medianMicroseconds(501, [&] { student.check(); });
    return result;
}

// One student of the crowd, in a process of its own: connects, draws and checks once to warm
// its connection, says "ready", then for each "go TIME" line draws and checks at that time of
// the monotonic clock and answers how long the draw took from then and how long the check took
// after it, in nanoseconds.
int student(const QString &folder, int seed)
{
    try {
        Student student(folder, seed);
        student.draw();
        student.check();
        std::printf("ready\n");
        std::fflush(stdout);
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
            const qint64 start = std::strtoll(line + 3, nullptr, 10);
            sleepUntil(start);
            // Timed from the common start: waiting for a core is part of what a student waits.
            student.draw();
            const qint64 drawn = nowNs();
            student.check();
            std::printf("%lld %lld\n", static_cast<long long>(drawn - start),
                        static_cast<long long>(nowNs() - drawn));
            std::fflush(stdout);
        }
    } catch (const BankError &e) {
        std::fprintf(stderr, "benchserverdraw student %d: %s\n", seed, qPrintable(e.text()));
        return 1;
    }
    return 0;
}

bool readLine(QProcess &process, QByteArray *line)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(120000))
            return false;
    }
    *line = process.readLine().trimmed();
    return true;
}

struct Crowd
{
    std::vector<double> draws, checks; // in microseconds
};

// Every draw and check of the crowd; empty when a student failed.
Crowd crowdDraws(const QString &folder, int students, int rounds)
{
    std::vector<std::unique_ptr<QProcess>> crowd;
    for (int i = 0; i < students; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QLatin1String(kStudentMode), folder, QString::number(i + 1)});
        crowd.push_back(std::move(process));
    }
    Crowd times;
    QByteArray line;
    for (const auto &process : crowd) {
        if (!readLine(*process, &line) || line != "ready")
            return {};
    }
    for (int round = 0; round < rounds; ++round) {
        // Late enough for every student to be asleep waiting for it.
        const QByteArray go = "go " + QByteArray::number(nowNs() + 100000000) + "\n";
        for (const auto &process : crowd) {
            process->write(go);
            process->waitForBytesWritten();
        }
        for (const auto &process : crowd) {
            if (!readLine(*process, &line))
                return {};
            const QList<QByteArray> both = line.split(' ');
            if (both.size() != 2)
                return {};
            times.draws.push_back(both[0].toDouble() / 1000.0);
            times.checks.push_back(both[1].toDouble() / 1000.0);
        }
    }
    for (const auto &process : crowd) {
        process->closeWriteChannel();
        process->waitForFinished();
    }
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], kStudentMode) == 0)
        return student(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    const int questions = argc > 1 ? atoi(argv[1]) : 1000000;
    const int students = argc > 2 ? atoi(argv[2]) : 30;
    const int rounds = argc > 3 ? atoi(argv[3]) : 10;
    if (questions < Attempt::kSize || students < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: benchserverdraw [QUESTIONS [STUDENTS [ROUNDS]]]\n");
        return 2;
    }

    QTemporaryDir scratch;
    const QString labFolder = scratch.filePath(QStringLiteral("lab"));
    Server server(scratch.path());
    std::fprintf(stderr, "starting a server...\n");
    if (!scratch.isValid() || !QDir().mkpath(labFolder) || !server.start() ||
        !writeLabSettings(labFolder, server.port())) {
        std::fprintf(stderr, "benchserverdraw: cannot start the server\n");
        return 1;
    }
    std::fprintf(stderr, "filling the server with %d questions...\n", questions);
    QElapsedTimer filling;
    filling.start();
    const QString serverError = fillServer(server, questions);
    if (!serverError.isEmpty()) {
        std::fprintf(stderr, "benchserverdraw: cannot fill the bank\n%s\n",
                     qPrintable(serverError));
        return 1;
    }
    std::fprintf(stderr, "filled in %.1f s\n", double(filling.elapsed()) / 1000.0);

    try {
        std::fprintf(stderr, "measuring...\n");
        const Result alone = measure(labFolder);
        std::fprintf(stderr, "%d students drawing and checking at once, %d times...\n", students,
                     rounds);
        const Crowd crowd = crowdDraws(labFolder, students, rounds);
        if (crowd.draws.empty()) {
            std::fprintf(stderr, "benchserverdraw: a student's process failed\n");
            return 1;
        }
        const double slowestDraw = *std::max_element(crowd.draws.begin(), crowd.draws.end());
        const double slowestCheck = *std::max_element(crowd.checks.begin(), crowd.checks.end());

        std::printf("| operation | yardstick | yardstick (median, µs) | operation (median, µs) | "
                    "ratio | goal | met |\n");
        std::printf("|---|---|---|---|---|---|---|\n");
        std::printf(
            "| the server's draw of 20 questions | SELECT 1 | %.1f | %.1f | %.2f | ≤ %.0f | "
            "%s |\n",
            alone.select, alone.draw, alone.draw / alone.select, kDrawRatioGoal,
            mark(alone.draw / alone.select <= kDrawRatioGoal));
        std::printf("| the server's check with its journal row | one-row INSERT committed | %.1f | "
                    "%.1f | %.2f | ≤ %.0f | %s |\n",
                    alone.insert, alone.check, alone.check / alone.insert, kCheckRatioGoal,
                    mark(alone.check / alone.insert <= kCheckRatioGoal));
        std::printf("\n");
        std::printf("| operation | one alone (median, µs) | %d at once (median, µs) | slowest of "
                    "them (µs) | ratio slowest/alone | goal | met |\n",
                    students);
        std::printf("|---|---|---|---|---|---|---|\n");
        for (const auto &[name, one, times, slowest] :
             {std::tuple{"draw", alone.draw, crowd.draws, slowestDraw},
              std::tuple{"check", alone.check, crowd.checks, slowestCheck}})
            std::printf("| %s, %d times | %.1f | %.1f | %.1f | %.2f | ≤ %.0f | %s |\n", name,
                        rounds, one, medianOf(times), slowest, slowest / one, kCrowdRatioGoal,
                        mark(slowest / one <= kCrowdRatioGoal));
    } catch (const BankError &e) {
        std::fprintf(stderr, "benchserverdraw: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
