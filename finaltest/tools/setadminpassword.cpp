// set-admin-password: sets the administrator password of the test program that lies in the same
// folder. It asks for the password twice without echo on a terminal, or reads one line from
// standard input otherwise, and stores only its hash.
#include "adminpassword.h"
#include "bankerror.h"
#include "passwordinput.h"

#include <QCoreApplication>
#include <QDir>

#include <iostream>
#include <string>
#include <unistd.h>

namespace {

using namespace PasswordInput;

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
