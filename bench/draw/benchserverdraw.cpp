// benchserverdraw: the question bank on a PostgreSQL server against the same bank in a file, and
// a lab's students drawing on the server at once.
//
//   benchserverdraw [QUESTIONS [STUDENTS [ROUNDS]]]      (defaults: 1000000 30 10)
//
// Starts a throwaway server of its own with scripts/pgserver, and stops it at the end whatever
// happens. Fills the server's table and a file bank with the same questions, then prints two
// tables: the median time of a draw and of a move to a question on either bank, read as a
// student's testing window reads it, with the ratio server/file; and the slowest of the draws that
// STUDENTS processes, each with its own connection, start at the same moment, ROUNDS times over,
// against the median of one draw alone.
#include "attempt.h"
#include "benchbank.h"
#include "questionbank.h"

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
#include <vector>

namespace {

// The team's goals: a bank on the server at most twice as slow as the file, and a draw among a
// whole lab's at most three times one draw alone.
constexpr double kServerRatioGoal = 2.0;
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
                QStringLiteral("VACUUM (ANALYZE) Test")};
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

// A bank opened as the testing window opens it: for reading only.
std::unique_ptr<QuestionBank> openBank(const QString &folder)
{
    auto bank = std::make_unique<QuestionBank>();
    bank->setLocation(folder);
    bank->setReadOnly(true);
    bank->open();
    return bank;
}

struct Result
{
    double draw;
    double move;
};

Result measure(const QString &folder)
{
    const auto bank = openBank(folder);
    std::mt19937_64 random(7);
    Attempt attempt;
    const double draw = medianMicroseconds(201, [&] { attempt.draw(*bank, random); });
    int position = 0;
    const double move = medianMicroseconds(2001, [&] {
        // What a question button does: to the first record, then to the drawn number.
        position = position % Attempt::kSize + 1;
        bank->first();
        bank->locate(attempt.number(position));
        (void)bank->value(Field::Vopros);
    });
    return {draw, move};
}

// One student of the crowd, in a process of its own: opens the bank, draws once to warm its
// connection, says "ready", then for each "go TIME" line draws at that time of the monotonic
// clock and answers how long the draw took from then, in nanoseconds.
int student(const QString &folder, int seed)
{
    try {
        const auto bank = openBank(folder);
        std::mt19937_64 random(seed);
        Attempt attempt;
        attempt.draw(*bank, random);
        std::printf("ready\n");
        std::fflush(stdout);
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
            const qint64 start = std::strtoll(line + 3, nullptr, 10);
            sleepUntil(start);
            // Timed from the common start: waiting for a core is part of what a student waits.
            attempt.draw(*bank, random);
            std::printf("%lld\n", static_cast<long long>(nowNs() - start));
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

// Every draw of the crowd, in microseconds; empty when a student failed.
std::vector<double> crowdDraws(const QString &folder, int students, int rounds)
{
    std::vector<std::unique_ptr<QProcess>> crowd;
    for (int i = 0; i < students; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QLatin1String(kStudentMode), folder, QString::number(i + 1)});
        crowd.push_back(std::move(process));
    }
    std::vector<double> times;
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
            times.push_back(line.toDouble() / 1000.0);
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
    const QString fileFolder = scratch.filePath(QStringLiteral("file"));
    const QString labFolder = scratch.filePath(QStringLiteral("lab"));
    Server server(scratch.path());
    std::fprintf(stderr, "starting a server...\n");
    if (!scratch.isValid() || !QDir().mkpath(labFolder) || !server.start() ||
        !writeLabSettings(labFolder, server.port())) {
        std::fprintf(stderr, "benchserverdraw: cannot start the server\n");
        return 1;
    }
    // The server fills its table while this process writes the file.
    std::fprintf(stderr, "filling the server and a file bank with %d questions...\n", questions);
    QElapsedTimer filling;
    filling.start();
    QString serverError;
    qint64 serverMs = 0;
    std::thread filler([&] {
        QElapsedTimer timer;
        timer.start();
        serverError = fillServer(server, questions);
        serverMs = timer.elapsed();
    });
    const bool fileWritten = BenchBanks::write(fileFolder, questions);
    const qint64 fileMs = filling.elapsed();
    filler.join();
    if (!fileWritten || !serverError.isEmpty()) {
        std::fprintf(stderr, "benchserverdraw: cannot fill the banks\n%s\n",
                     qPrintable(serverError));
        return 1;
    }
    std::fprintf(stderr, "filled in %.1f s (server %.1f s, file %.1f s)\n",
                 double(filling.elapsed()) / 1000.0, double(serverMs) / 1000.0,
                 double(fileMs) / 1000.0);

    try {
        std::fprintf(stderr, "measuring...\n");
        const Result file = measure(fileFolder);
        const Result lab = measure(labFolder);
        std::fprintf(stderr, "%d students drawing at once, %d times...\n", students, rounds);
        const std::vector<double> crowd = crowdDraws(labFolder, students, rounds);
        if (crowd.empty()) {
            std::fprintf(stderr, "benchserverdraw: a student's process failed\n");
            return 1;
        }
        const double slowest = *std::max_element(crowd.begin(), crowd.end());

        std::printf("| operation | file bank (median, µs) | server bank (median, µs) | ratio "
                    "server/file | goal | met |\n");
        std::printf("|---|---|---|---|---|---|\n");
        std::printf("| draw of 20 questions | %.1f | %.1f | %.2f | ≤ %.0f | %s |\n", file.draw,
                    lab.draw, lab.draw / file.draw, kServerRatioGoal,
                    mark(lab.draw / file.draw <= kServerRatioGoal));
        std::printf("| move to a question | %.1f | %.1f | %.2f | ≤ %.0f | %s |\n", file.move,
                    lab.move, lab.move / file.move, kServerRatioGoal,
                    mark(lab.move / file.move <= kServerRatioGoal));
        std::printf("\n");
        std::printf("| operation | one draw alone (median, µs) | %d draws at once (median, µs) | "
                    "slowest of them (µs) | ratio slowest/alone | goal | met |\n",
                    students);
        std::printf("|---|---|---|---|---|---|---|\n");
        std::printf("| draw of 20 questions on the server, %d times | %.1f | %.1f | %.1f | %.2f | "
                    "≤ %.0f | %s |\n",
                    rounds, lab.draw, medianOf(crowd), slowest, slowest / lab.draw, kCrowdRatioGoal,
                    mark(slowest / lab.draw <= kCrowdRatioGoal));
    } catch (const BankError &e) {
        std::fprintf(stderr, "benchserverdraw: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
