// set-admin-password: sets the administrator password of the test program that lies in the same
// folder. It asks for the password twice without echo on a terminal, or reads one line from
// standard input otherwise, and stores only its hash.
#include "adminpassword.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

std::string readLine(bool hidden)
{
    termios saved{};
    const bool terminal = hidden && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << '\n';
    }
    if (!got)
        line.clear();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void wipe(std::string &s)
{
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString settings = AdminPassword::settingsPath(QCoreApplication::applicationDirPath());

    std::string password;
    if (isatty(STDIN_FILENO)) {
        std::cerr << "Новый пароль администратора: " << std::flush;
        password = readLine(true);
        std::cerr << "Повторите пароль: " << std::flush;
        std::string again = readLine(true);
        const bool same = again == password;
        wipe(again);
        if (!same) {
            wipe(password);
            std::cerr << "Пароли не совпадают; пароль не изменён.\n";
            return 1;
        }
    } else {
        password = readLine(false);
    }
    if (password.empty()) {
        std::cerr << "Пустой пароль не принимается; пароль не изменён.\n";
        return 1;
    }

    QString error;
    const bool stored = AdminPassword::store(settings, QString::fromStdString(password), &error);
    wipe(password);
    if (!stored) {
        std::cerr << error.toStdString() << '\n';
        return 1;
    }
    std::cerr << "Пароль администратора задан (" << QDir::toNativeSeparators(settings).toStdString()
              << ").\n";
    return 0;
}
