// set-admin-password: sets the administrator password of the test program that lies in the same
// folder. It asks for the password twice without echo on a terminal, or reads one line from
// standard input otherwise, and stores only its hash.
#include "adminpassword.h"
#include "bankerror.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal as it was before echo went off, for the signal handler to put back.
termios g_savedTerminal{};
volatile sig_atomic_t g_echoOff = 0;

void restoreTerminalAndDie(int signal)
{
    if (g_echoOff)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

class HiddenInput
{
public:
    HiddenInput()
    {
        if (tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
            return;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            ::signal(signal, restoreTerminalAndDie);
        termios quiet = g_savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        g_echoOff = 1;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~HiddenInput()
    {
        if (!g_echoOff)
            return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
        g_echoOff = 0;
        std::cerr << '\n';
    }
    HiddenInput(const HiddenInput &) = delete;
    HiddenInput &operator=(const HiddenInput &) = delete;
};

enum class Line { Read, Ended, TooLong, Failed };

// Reads one line, without its end, and never more than `limit` bytes of it.
Line readLine(std::string &line, size_t limit)
{
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Line::Failed;
        if (n == 0)
            return line.empty() ? Line::Ended : Line::Read;
        if (c == '\n')
            break;
        if (line.size() == limit)
            return Line::TooLong;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return Line::Read;
}

void wipe(std::string &s)
{
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

int refuse(const QString &why)
{
    std::cerr << why.toStdString() << " Пароль не изменён.\n";
    return 1;
}

// Reads the password as typed: twice, hidden, on a terminal; once otherwise.
int readPassword(std::string &typed)
{
    // Four bytes a character at most, and a carriage return.
    const size_t limit = size_t(AdminPassword::kMaxPasswordCharacters) * 4 + 1;
    const bool terminal = isatty(STDIN_FILENO);
    Line got = Line::Read;
    if (terminal) {
        // Echo goes off before the prompt: nothing typed after it shows, and nothing typed
        // ahead of it is taken.
        std::string again;
        {
            HiddenInput hidden;
            std::cerr << "Новый пароль администратора: " << std::flush;
            got = readLine(typed, limit);
        }
        if (got == Line::Read) {
            HiddenInput hidden;
            std::cerr << "Повторите пароль: " << std::flush;
            got = readLine(again, limit);
        }
        const bool same = again == typed;
        wipe(again);
        if (got == Line::Read && !same)
            return refuse(QStringLiteral("Пароли не совпадают."));
    } else {
        got = readLine(typed, limit);
    }
    switch (got) {
    case Line::Read:
        return 0;
    case Line::Ended:
        return refuse(QStringLiteral("Пустой пароль не принимается."));
    case Line::TooLong:
        return refuse(QStringLiteral("Пароль длиннее %1 символов не принимается.")
                          .arg(AdminPassword::kMaxPasswordCharacters));
    case Line::Failed:
        return refuse(QStringLiteral("Пароль не прочитать со стандартного ввода."));
    }
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString settings = AdminPassword::settingsPath(QCoreApplication::applicationDirPath());

    std::string typed;
    if (const int failed = readPassword(typed)) {
        wipe(typed);
        return failed;
    }
    QByteArray bytes = QByteArray::fromStdString(typed);
    wipe(typed);
    QString password;
    const QString refusal = AdminPassword::refusalOf(bytes, &password);
    bytes.fill('\0');
    if (!refusal.isEmpty())
        return refuse(refusal);

    QString error;
    try {
        AdminPassword::store(settings, password);
    } catch (const BankError &e) {
        error = e.text();
    }
    password.fill(QChar(0));
    if (!error.isEmpty())
        return refuse(error);
    std::cerr << "Пароль администратора задан (" << QDir::toNativeSeparators(settings).toStdString()
              << ").\n";
    return 0;
}
