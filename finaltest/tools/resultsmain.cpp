// results: the teacher's view of the test's results journal, behind the administrator password.
//
// results --items FILE.csv [--group G] [--from DATE --to DATE] writes the questions' view of the
// journal as CSV without a window, for scripts: the administrator password is read from standard
// input (hidden on a terminal) and checked as the password window checks it.
#include "accesswindow.h"
#include "adminpassword.h"
#include "bankerror.h"
#include "examtexts.h"
#include "itemanalysis.h"
#include "journal.h"
#include "passwordinput.h"
#include "passwordwindow.h"
#include "resultswindow.h"
#include "russiantexts.h"

#include <QApplication>
#include <QDir>

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <variant>

namespace {

const QString kUsage =
    QStringLiteral("Вызов: results --items ФАЙЛ.csv [--group ГРУППА] [--from ДАТА] [--to ДАТА]\n"
                   "Даты пишутся как 31.12.2026 или 2026-12-31. Пароль администратора читается со "
                   "стандартного ввода.");

int fail(const QString &why, int code = 1)
{
    std::cerr << why.toStdString() << '\n';
    return code;
}

// Tries each form in turn. 31.12.2026 fits the first and 2026-12-31 the second; 31.02.2026 has the
// shape of the first but is no real day, so neither form takes it and the result is empty.
std::optional<QDate> dayOf(const QString &text)
{
    for (const QString &format : {QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate day = QDate::fromString(text, format);
        if (day.isValid())
            return day;
    }
    return std::nullopt;
}

struct Request
{
    QString file;
    Journal::Filter filter;
};

// The arguments after the program's name, or why they are not understood.
std::variant<Request, QString> requestOf(const QStringList &arguments)
{
    Request request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        // Each option takes a value, so a name that comes last fails here, even before it is known
        // to be an option.
        if (i + 1 >= arguments.size())
            return QStringLiteral("После %1 нужно значение.").arg(name);
        // Steps onto the value; the loop's own increment then moves to the next name. An option
        // given twice keeps its last value.
        const QString value = arguments[++i];
        if (name == QLatin1String("--items")) {
            request.file = value;
        } else if (name == QLatin1String("--group")) {
            request.filter.group = value;
        } else if (name == QLatin1String("--from") || name == QLatin1String("--to")) {
            // A date that can't be read ends the parsing, rather than dropping the bound and
            // quietly widening the report.
            const std::optional<QDate> day = dayOf(value);
            if (!day)
                return QStringLiteral("Не понять дату «%1».").arg(value);
            (name == QLatin1String("--from") ? request.filter.from : request.filter.to) = day;
        } else {
            return QStringLiteral("Неизвестный параметр «%1».").arg(name);
        }
    }
    // Catches both a missing --items and one given an empty value.
    if (request.file.isEmpty())
        return QStringLiteral("Не указан файл для --items.");
    return request;
}

// Whether the password typed on standard input is the administrator's; on `false` the reason has
// been told.
bool passwordAccepted(const QString &folder)
{
    // The hash is loaded before the prompt, so nobody is asked for a password when none is set or
    // the settings can't be read.
    QByteArray hash;
    try {
        hash = AdminPassword::load(AdminPassword::settingsPath(folder));
    } catch (const BankError &e) {
        fail(e.text());
        return false;
    }
    if (hash.isEmpty()) {
        fail(ExamTexts::kPasswordNotSet);
        return false;
    }
    using namespace PasswordInput;
    std::string typed;
    bool read = false;
    {
        // Four bytes a character at most, and a carriage return.
        const size_t limit = size_t(AdminPassword::kMaxPasswordCharacters) * 4 + 1;
        // Engaged only on a terminal. Its destructor runs at the end of this block, so the echo is
        // back before the password is checked and before a refusal is printed.
        std::optional<HiddenInput> hidden;
        if (isatty(STDIN_FILENO)) {
            hidden.emplace();
            std::cerr << ExamTexts::kEnterPassword.toStdString() << ": " << std::flush;
        }
        // An empty line, the end of input, a line over the limit and a failed read all leave
        // `read` false, and are told below as a wrong password.
        read = readLine(typed, limit) == Line::Read && !typed.empty();
    }
    QString password = QString::fromStdString(typed);
    wipe(typed);
    // `read` stands first, so a line that was cut short or not read at all never reaches the hash
    // check.
    const bool right = read && AdminPassword::verify(hash, password);
    password.fill(QChar(0));
    if (!right)
        fail(ExamTexts::kWrongPassword);
    return right;
}

// Returns the exit code: 2 for arguments not understood, 1 for a refused password or a BankError,
// 0 once the file is written. The arguments are parsed first, so a mistyped option is reported
// without asking for the password.
int writeItems(const QString &folder, const QStringList &arguments)
{
    const auto request = requestOf(arguments);
    if (const QString *why = std::get_if<QString>(&request))
        return fail(*why + QLatin1Char('\n') + kUsage, 2);
    const Request &wanted = std::get<Request>(request);
    if (!passwordAccepted(folder))
        return 1;
    try {
        // Filtering comes before the analysis, so both the question texts looked up and the counts
        // in the report come from the chosen rows alone.
        const QList<JournalEntry> rows = Journal::filtered(Journal::read(folder), wanted.filter);
        const ItemAnalysis::Report report = ItemAnalysis::analyse(
            rows, ItemAnalysis::bankTexts(folder, ItemAnalysis::drawnNumbers(rows)));
        ItemAnalysis::writeCsv(wanted.file, report);
        std::cerr << QStringLiteral("Записано вопросов: %1 (попыток: %2, по первой проверке "
                                    "каждой) в %3.")
                         .arg(report.items.size())
                         .arg(report.attempts)
                         .arg(QDir::toNativeSeparators(wanted.file))
                         .toStdString()
                  << '\n';
    } catch (const BankError &e) {
        return fail(e.text());
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Looks for --items before an application object exists, because the choice decides which one
    // to build: QCoreApplication needs no display, while QApplication does. The option may stand
    // anywhere among the arguments.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--items") {
            QCoreApplication app(argc, argv);
            return writeItems(programFolder(), app.arguments().mid(1));
        }
    }
    QApplication app(argc, argv);
    useRussianQtTexts(app);
    const QString folder = programFolder();
    PasswordWindow door(folder);
    ResultsWindow results(folder);
    // The results window is shown before the password window hides, so there is no moment without
    // a visible window.
    QObject::connect(&door, &PasswordWindow::accepted, &app, [&door, &results] {
        results.show();
        results.reload();
        door.hide();
    });
    door.show();
    return app.exec();
}
