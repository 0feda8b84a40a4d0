// bank: moves a question bank between the file Test.db and a lab's PostgreSQL server, and takes
// questions in from, and out to, the files of other systems.
//
//   bank copy SOURCE TARGET
//   bank import FILE [--format=FORMAT] [--dry-run] [FOLDER]
//   bank export FORMAT FILE [--force] [FOLDER]
//
// SOURCE and TARGET are each a folder (the one that holds Test.db, or is to hold the copy) or a
// server's address, postgresql://user@server:port/database. A copy goes only into a new file or
// an empty table; onto a server, through the writer's role. Passwords come from ~/.pgpass (or
// the file PGPASSFILE names), never from the command line.
//
// import and export work on the bank of FOLDER as the test program there sees it (the folder of
// this program when none is given): Test.db, or the server its test.ini names, written through
// BankWriter=. FORMAT is gift, aiken, xml (Moodle XML) or csv.
#include "bankcopy.h"
#include "bankerror.h"
#include "bankformats.h"
#include "questionbank.h"
#include "russiantexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using BankFormats::Format;

// Records read from the bank at a time on export.
constexpr int kChunk = 1000;

void say(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

int usage()
{
    // The first line stays what it was before import and export, for scripts that look for it.
    say(stderr,
        QStringLiteral(
            "Использование: bank copy ОТКУДА КУДА\n"
            "               bank import ФАЙЛ [--format=ФОРМАТ] [--dry-run] [ПАПКА]\n"
            "               bank export ФОРМАТ ФАЙЛ [--force] [ПАПКА]\n"
            "copy копирует весь банк вопросов. ОТКУДА и КУДА — папка с файлом Test.db (или папка\n"
            "  для новой копии) либо адрес сервера postgresql://пользователь@сервер:порт/база.\n"
            "  Копия пишется только в новый файл или в пустую таблицу Test на сервере.\n"
            "import добавляет вопросы из файла в конец банка; вопросы банка не меняются.\n"
            "  Формат узнаётся по расширению: .gift — GIFT, .aiken — Aiken, .xml — Moodle XML,\n"
            "  .csv — CSV, .txt — Aiken, если в файле есть строка ANSWER:, иначе GIFT.\n"
            "  С --dry-run файл только проверяется, в банк ничего не записывается.\n"
            "export выгружает все вопросы банка в файл; имеющийся файл заменяется только\n"
            "  с --force. Расширение имени файла — то, по которому его узнаёт import.\n"
            "ФОРМАТ: gift (Moodle GIFT), aiken, xml (Moodle XML) или csv (таблица\n"
            "  Vopros;OtvetA;OtvetB;OtvetC;OtvetD;Otvet в UTF-8 или Windows-1251).\n"
            "ПАПКА — папка программы test с файлом Test.db и test.ini; без неё — папка\n"
            "  программы bank. Банк на сервере пишется через адрес BankWriter= из test.ini.\n"
            "Пароль базы данных берётся из файла ~/.pgpass (или из файла PGPASSFILE)."));
    return 2;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A named pipe, a device or a socket, links followed; Qt counts a device among files.
bool isSpecial(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
           !S_ISDIR(info.st_mode);
}

// Why a file could not be read or written, in the user's words where the cause is a common one.
QString whyNot(const QString &path, const QFileDevice &file, bool writing)
{
    const QFileInfo info(path);
    const QString folder = info.dir().path();
    if (info.isDir())
        return QStringLiteral("это папка, а не файл");
    if (info.isSymLink() && !info.exists()) // its target is missing, or links go round in a ring
        return QStringLiteral("это ссылка, которая никуда не ведёт");
    if (isSpecial(path))
        return QStringLiteral("это не обычный файл, а канал, устройство или сокет");
    if (writing && info.exists() && !info.isWritable())
        return QStringLiteral("нет права изменять этот файл");
    if (!writing && !info.exists())
        return QStringLiteral("такого файла нет");
    if (!writing && !info.isReadable())
        return QStringLiteral("нет права читать его");
    if (writing && !QFileInfo(folder).isDir())
        return QStringLiteral("нет папки %1").arg(shown(folder));
    if (writing && !QFileInfo(folder).isWritable())
        return QStringLiteral("нет права писать в папку %1").arg(shown(folder));
    return file.errorString();
}

// Splits the arguments after the command into options of the form --name[=value], among the
// allowed ones, and the rest; false on any other option.
bool split(const QStringList &arguments, const QStringList &allowed, QStringList &positional,
           QStringList &options)
{
    bool onlyPositional = false;
    for (const QString &argument : arguments) {
        if (!onlyPositional && argument == QLatin1String("--")) {
            onlyPositional = true;
        } else if (!onlyPositional && argument.startsWith(QLatin1String("--"))) {
            const QString name = argument.section(QLatin1Char('='), 0, 0);
            if (!allowed.contains(name))
                return false;
            options.append(argument);
        } else {
            positional.append(argument);
        }
    }
    return true;
}

QString numbers(qint64 first, qint64 last)
{
    return first == last ? QStringLiteral("№ %1").arg(first)
                         : QStringLiteral("№ %1–%2").arg(first).arg(last);
}

int importFile(const QStringList &arguments)
{
    QStringList positional, options;
    if (!split(arguments, {"--format", "--dry-run"}, positional, options) || positional.isEmpty() ||
        positional.size() > 2)
        return usage();
    std::optional<Format> format;
    bool dryRun = false;
    for (const QString &option : options) {
        if (option == QLatin1String("--dry-run")) {
            dryRun = true;
        } else if (option.startsWith(QLatin1String("--format="))) {
            format = BankFormats::named(option.mid(9));
            if (!format) {
                say(stderr, QStringLiteral("Неизвестный формат «%1»: нужен gift, aiken, xml или "
                                           "csv.")
                                .arg(option.mid(9)));
                return 2;
            }
        } else {
            return usage();
        }
    }
    const QString path = positional[0];
    const QString folder = positional.value(1, QCoreApplication::applicationDirPath());

    // Only an ordinary file is read, and opening never waits, as it would on a named pipe until
    // someone wrote to it; a device would never end.
    QFile file(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat opened = {};
    const bool regular = fd >= 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    if (!regular || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        say(stderr, QStringLiteral("Не удалось прочитать файл %1: %2.")
                        .arg(shown(path), whyNot(path, file, false)));
        return 1;
    }
    if (!format)
        format = BankFormats::ofFile(path, &file);
    if (!format) {
        say(stderr, QStringLiteral("По расширению файла %1 формат не узнать: укажите "
                                   "--format=gift, aiken, xml или csv.")
                        .arg(shown(path)));
        return 2;
    }

    // The questions go to the bank as the file is read, so that a file of any length needs
    // the memory of one question; a trial run only counts them.
    struct Importer : BankFormats::Sink
    {
        QString path;
        QuestionBank *bank = nullptr; // none in a trial run
        qint64 taken = 0, skipped = 0, first = 0, last = 0;

        void question(const QuestionRecord &record) override
        {
            if (bank) {
                bank->append();
                for (const Field field : {Field::Vopros, Field::OtvetA, Field::OtvetB,
                                          Field::OtvetC, Field::OtvetD, Field::Otvet})
                    bank->setValue(field, record.value(field));
                bank->post();
                const qint64 nomer = bank->current().nomer;
                first = taken == 0 ? nomer : std::min(first, nomer);
                last = taken == 0 ? nomer : std::max(last, nomer);
            }
            ++taken;
        }
        void problem(const BankFormats::Problem &problem) override
        {
            say(stderr,
                QStringLiteral("%1:%2: %3").arg(shown(path)).arg(problem.line).arg(problem.reason));
            ++skipped;
        }
    } importer;
    importer.path = path;

    const auto failed = [&](const QString &text) {
        say(stderr, text);
        say(stderr, importer.taken == 0 || dryRun
                        ? QStringLiteral("В банк ничего не добавлено.")
                        : QStringLiteral("До ошибки в банк добавлено вопросов: %1 (%2).")
                              .arg(importer.taken)
                              .arg(numbers(importer.first, importer.last)));
        return 1;
    };
    QuestionBank bank;
    bank.setLocation(folder);
    bank.setReadOnly(dryRun);
    try {
        // Opened in a trial run too, so that it tells whether the bank is there to take them.
        bank.open();
        importer.bank = dryRun ? nullptr : &bank;
        BankFormats::read(*format, &file, importer);
    } catch (const BankError &e) {
        return failed(e.text());
    }
    if (file.error() != QFileDevice::NoError)
        return failed(QStringLiteral("Не удалось дочитать файл %1: %2.")
                          .arg(shown(path), file.errorString()));
    if (dryRun) {
        say(stdout, QStringLiteral("Пробный прогон: в банк можно добавить вопросов: %1, "
                                   "пропущено: %2. Ничего не записано.")
                        .arg(importer.taken)
                        .arg(importer.skipped));
        return 0;
    }
    say(stdout, importer.taken == 0
                    ? QStringLiteral("В банк ничего не добавлено, пропущено вопросов: %1.")
                          .arg(importer.skipped)
                    : QStringLiteral("Добавлено вопросов: %1 (%2), пропущено: %3.")
                          .arg(importer.taken)
                          .arg(numbers(importer.first, importer.last))
                          .arg(importer.skipped));
    return 0;
}

int exportFile(const QStringList &arguments)
{
    QStringList positional, options;
    if (!split(arguments, {"--force"}, positional, options) || positional.size() < 2 ||
        positional.size() > 3 || options.size() > 1 ||
        (!options.isEmpty() && options[0] != QLatin1String("--force")))
        return usage();
    const std::optional<Format> format = BankFormats::named(positional[0]);
    if (!format) {
        say(stderr, QStringLiteral("Неизвестный формат «%1»: нужен gift, aiken, xml или csv.")
                        .arg(positional[0]));
        return 2;
    }
    const bool force = !options.isEmpty();
    const QString path = positional[1];
    const QString folder = positional.value(2, QCoreApplication::applicationDirPath());

    QuestionBank bank;
    bank.setLocation(folder);
    bank.setReadOnly(true);
    try {
        bank.open();
    } catch (const BankError &e) {
        say(stderr, e.text());
        return 1;
    }

    // A device or a pipe would take the questions somewhere they are not kept.
    if (isSpecial(path)) {
        say(stderr, QStringLiteral("Не удалось записать файл %1: это не обычный файл, а канал, "
                                   "устройство или сокет.")
                        .arg(shown(path)));
        return 1;
    }

    // Without --force the name is taken at once, so that a file another program makes meanwhile
    // is not replaced either; the questions then replace the empty file in one step.
    bool claimed = false;
    if (!force) {
        QFile claim(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            say(stderr, QFile::exists(path)
                            ? QStringLiteral("Файл %1 уже есть; чтобы заменить его, добавьте "
                                             "--force.")
                                  .arg(shown(path))
                            : QStringLiteral("Не удалось создать файл %1: %2.")
                                  .arg(shown(path), whyNot(path, claim, true)));
            return 1;
        }
        claimed = true;
    }
    const auto fail = [&](const QString &text) {
        say(stderr, text);
        if (claimed)
            QFile::remove(path);
        return 1;
    };

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Не удалось записать файл %1: %2.")
                        .arg(shown(path), whyNot(path, out, true)));
    qint64 written = 0, skipped = 0, broken = 0;
    try {
        BankFormats::Writer writer(*format, &out);
        std::optional<qint64> after;
        for (;;) {
            const QList<QuestionRecord> records = bank.reader().recordsAfter(after, kChunk);
            if (records.isEmpty())
                break;
            for (const QuestionRecord &record : records) {
                const QString reason = BankFormats::unfit(record);
                if (!reason.isEmpty()) {
                    say(stderr, QStringLiteral("Вопрос № %1 не выгружен: %2.")
                                    .arg(record.nomer)
                                    .arg(reason));
                    ++skipped;
                    continue;
                }
                if (*format == Format::Aiken) {
                    for (int i = int(Field::Vopros); i <= int(Field::OtvetD); ++i) {
                        if (record.values[size_t(i)].contains(QLatin1Char('\n')) ||
                            record.values[size_t(i)].contains(QLatin1Char('\r'))) {
                            ++broken;
                            break;
                        }
                    }
                }
                writer.add(record);
                ++written;
            }
            after = records.last().nomer;
        }
        writer.finish();
    } catch (const BankError &e) {
        out.cancelWriting();
        return fail(e.text());
    }
    if (!out.commit())
        return fail(QStringLiteral("Не удалось записать файл %1: %2.")
                        .arg(shown(path), whyNot(path, out, true)));
    say(stdout, QStringLiteral("Выгружено вопросов: %1, в файл %2 (формат %3).")
                    .arg(written)
                    .arg(shown(path), BankFormats::nameOf(*format)));
    if (skipped > 0)
        say(stdout, QStringLiteral("Не выгружено вопросов: %1 (см. выше).").arg(skipped));
    if (broken > 0)
        say(stdout, QStringLiteral("В формате Aiken текст занимает одну строку: в вопросах с "
                                   "переносами строк (%1) они заменены пробелами.")
                        .arg(broken));
    // Import knows a file's format by its extension; a file named otherwise needs --format.
    const QStringList expected = BankFormats::extensionsOf(*format);
    if (!expected.contains(QFileInfo(path).suffix().toLower())) {
        QStringList dotted;
        for (const QString &extension : expected)
            dotted << QLatin1Char('.') + extension;
        say(stderr, QStringLiteral("Внимание: для формата %1 ожидается расширение %2, а у файла "
                                   "%3 оно другое. Чтобы загрузить этот файл командой import, "
                                   "укажите --format=%1 или переименуйте файл.")
                        .arg(BankFormats::nameOf(*format), dotted.join(QStringLiteral(" или ")),
                             shown(path)));
    }
    return 0;
}

int copyBank(const QStringList &arguments)
{
    if (arguments.size() != 2)
        return usage();
    try {
        const BankCopy::Place from = BankCopy::Place::of(arguments[0]);
        const BankCopy::Place to = BankCopy::Place::of(arguments[1]);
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    useRussianQtTexts(app);
    const QStringList arguments = app.arguments().mid(1);
    const QString command = arguments.value(0);
    if (command == QLatin1String("copy"))
        return copyBank(arguments.mid(1));
    if (command == QLatin1String("import"))
        return importFile(arguments.mid(1));
    if (command == QLatin1String("export"))
        return exportFile(arguments.mid(1));
    return usage();
}
