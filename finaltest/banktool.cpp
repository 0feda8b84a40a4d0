// bank: moves a question bank between the file Test.db and a lab's PostgreSQL server.
//
//   bank copy SOURCE TARGET
//
// SOURCE and TARGET are each a folder (the one that holds Test.db, or is to hold the copy) or a
// server's address, postgresql://user@server:port/database. A copy goes only into a new file or
// an empty table; onto a server, through the writer's role. Passwords come from ~/.pgpass (or
// the file PGPASSFILE names), never from the command line.
#include "bankcopy.h"
#include "bankerror.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void say(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

int usage()
{
    say(stderr,
        QStringLiteral("Использование: bank copy ОТКУДА КУДА\n"
                       "  ОТКУДА и КУДА — папка с файлом Test.db (или папка для новой копии)\n"
                       "  либо адрес сервера postgresql://пользователь@сервер:порт/база.\n"
                       "Копия пишется только в новый файл или в пустую таблицу Test на сервере.\n"
                       "Пароль базы данных берётся из файла ~/.pgpass (или из файла PGPASSFILE)."));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 3 || arguments[0] != QLatin1String("copy"))
        return usage();
    try {
        const BankCopy::Place from = BankCopy::Place::of(arguments[1]);
        const BankCopy::Place to = BankCopy::Place::of(arguments[2]);
        const BankCopy::Result result = BankCopy::copy(from, to);
        say(stdout, QStringLiteral("Скопировано вопросов: %1, из %2 в %3. Следующий новый вопрос "
                                   "получит номер %4.")
                        .arg(result.count)
                        .arg(from.shown(), to.shown())
                        .arg(result.nextNumber));
        if (result.nextNumberGuessed)
            say(stdout, QStringLiteral("Последний выданный номер исходный банк не сообщил: "
                                       "номера продолжаются после наибольшего скопированного."));
    } catch (const BankError &e) {
        say(stderr, e.text());
        return 1;
    }
    return 0;
}
