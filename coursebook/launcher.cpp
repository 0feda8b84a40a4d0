#include "launcher.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where the started program writes why exec() failed; exec() closes it otherwise.
constexpr int kReportFd = 3;

// Runs in the forked child, where only async-signal-safe calls are allowed.
[[noreturn]] void becomeProgram(int report, const char *folder, char *const argv[])
{
    setsid(); // a session of its own: the shell's end and its terminal's do not reach it
    if (report != kReportFd) {
        dup2(report, kReportFd);
        fcntl(kReportFd, F_SETFD, FD_CLOEXEC);
    }
    // Every descriptor the shell and its web engine hold, but the report, stays behind.
    if (close_range(kReportFd + 1, ~0U, 0) != 0) {
        for (long fd = kReportFd + 1, end = sysconf(_SC_OPEN_MAX); fd < end; ++fd)
            close(int(fd));
    }
    if (chdir(folder) == 0)
        execv(argv[0], argv);
    const int failure = errno;
    (void)!write(kReportFd, &failure, sizeof failure);
    _exit(127);
}

} // namespace

QString programFile(const QString &programPath)
{
#ifdef Q_OS_WIN
    return programPath + QStringLiteral(".exe");
#else
    return programPath;
#endif
}

bool launchProgram(const QString &program, const QString &folder, QString *error)
{
    const QFileInfo info(program);
    if (!info.exists()) {
        *error = QStringLiteral("Программа %1 не найдена.").arg(program);
        return false;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("Программа %1 не найдена: на её месте папка или особый файл.")
                     .arg(program);
        return false;
    }
    if (!info.isExecutable()) {
        *error = QStringLiteral("Программу %1 нельзя запустить: у файла нет права на выполнение.")
                     .arg(program);
        return false;
    }
    QByteArray file = QFile::encodeName(program);
    const QByteArray directory = QFile::encodeName(folder);
    char *const argv[] = {file.data(), nullptr};
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *error = QStringLiteral("Программу %1 не удалось запустить: %2.")
                     .arg(program, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Started through a go-between that ends at once, so that the program is handed to init
    // and never waits as a zombie for the shell.
    const pid_t between = fork();
    if (between == 0) {
        if (fork() == 0)
            becomeProgram(report[1], directory.constData(), argv);
        _exit(0);
    }
    close(report[1]);
    int failure = between < 0 ? errno : 0;
    if (between > 0) {
        while (waitpid(between, nullptr, 0) < 0 && errno == EINTR) {
        }
        ssize_t got = 0;
        do
            got = read(report[0], &failure, sizeof failure);
        while (got < 0 && errno == EINTR);
        if (got != ssize_t(sizeof failure))
            failure = 0; // exec() closed the report: the program runs
    }
    close(report[0]);
    if (failure == 0)
        return true;
    *error = QStringLiteral("Программу %1 не удалось запустить: %2.")
                 .arg(program, QString::fromLocal8Bit(strerror(failure)));
    return false;
}
