/*
 * Runs a lab's checks over workbooks named on the command line and reports the outcome as text,
 * optional CSV and an exit code. main() takes the options out of the arguments, loads the lab's
 * description, and expands folders into a list of files. Each file is then opened and checked, and
 * its steps or its error go into one report. Trouble with the arguments, the description or the
 * CSV goes to stderr and ends with code 2.
 */
#include "labchecker.h"
#include "labreport.h"
#include "workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
}

int usage()
{
    print(stderr,
          QStringLiteral("Проверка лабораторной работы по сохранённой книге.\n"
                         "Запуск: check N ФАЙЛ|ПАПКА… [--csv ФАЙЛ.csv] [--lab ОПИСАНИЕ.ini]\n"
                         "  N — номер лабораторной работы (1–10); из папки берутся все книги\n"
                         "  .xlsx, .xlsm и .ods. Коды выхода: 0 — все шаги выполнены, 1 — есть\n"
                         "  невыполненные шаги, 2 — файл не удалось прочитать как книгу.\n"));
    return 2;
}

// Filters folder listings only; a file named directly on the command line is tried whatever its
// name. The two prefixes are those of the lock files Excel and LibreOffice put beside an open
// workbook.
bool workbookName(const QString &name)
{
    const QString lower = name.toLower();
    return !name.startsWith(QStringLiteral("~$")) && !name.startsWith(QStringLiteral(".~lock")) &&
           (lower.endsWith(QStringLiteral(".xlsx")) || lower.endsWith(QStringLiteral(".xlsm")) ||
            lower.endsWith(QStringLiteral(".ods")));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString csvPath;
    QString labPath;
    // k stays in place after a removal, because the next argument has moved into that position. A
    // repeated option keeps its last value.
    for (qsizetype k = 0; k < arguments.size();) {
        if ((arguments.at(k) == QLatin1StringView("--csv") ||
             arguments.at(k) == QLatin1StringView("--lab")) &&
            k + 1 < arguments.size()) {
            (arguments.at(k) == QLatin1StringView("--csv") ? csvPath : labPath) =
                arguments.at(k + 1);
            arguments.remove(k, 2);
        } else {
            ++k;
        }
    }
    bool ok = false;
    const int number = arguments.isEmpty() ? 0 : arguments.first().toInt(&ok);
    if (!ok || number < 1 || number > 99 || arguments.size() < 2)
        return usage();
    if (labPath.isEmpty())
        labPath =
            QDir(app.applicationDirPath()).filePath(QStringLiteral("laba%1.check.ini").arg(number));
    QString error;
    const std::optional<LabDescription> lab = LabDescription::load(labPath, &error);
    if (!lab) {
        print(stderr, error + u'\n');
        return 2;
    }
    // With --lab the description can belong to another lab, so its own number is compared before
    // any workbook is opened.
    if (lab->number != number) {
        print(stderr, QStringLiteral("Файл %1 описывает лабораторную работу №%2, а не №%3.\n")
                          .arg(labPath)
                          .arg(lab->number)
                          .arg(number));
        return 2;
    }

    QStringList files;
    for (const QString &argument : arguments.mid(1)) {
        const QFileInfo info(argument);
        if (info.isDir()) {
            // Only the folder's direct entries are listed, sorted by name, which fixes the order
            // of the report's rows. On Unix the System flag also lists pipes and broken links, so
            // they show up in the report as unreadable.
            const QFileInfoList entries =
                QDir(argument).entryInfoList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
            for (const QFileInfo &entry : entries) {
                if (workbookName(entry.fileName()))
                    files << entry.filePath();
            }
        } else {
            files << argument;
        }
    }
    LabReport report(*lab);
    const LabChecker checker(*lab);
    for (const QString &path : files) {
        LabReport::File file;
        file.name = files.size() == 1 ? path : QFileInfo(path).fileName();
        std::unique_ptr<Workbook> book = Workbook::open(path, &file.error);
        if (book)
            file.steps = checker.check(*book);
        report.add(file);
    }
    // Reached only when every argument was a folder without workbooks, since any other argument is
    // put on the list as it is.
    if (files.isEmpty()) {
        print(stderr, QStringLiteral("В указанных папках нет книг (.xlsx, .xlsm, .ods).\n"));
        return 2;
    }
    print(stdout, report.text());
    // The report is already printed by now, so a CSV that cannot be written changes only the exit
    // code. QSaveFile replaces an existing file at commit(), so a failed write leaves the earlier
    // one as it was.
    if (!csvPath.isEmpty()) {
        QSaveFile out(csvPath);
        // A byte order mark, so that a spreadsheet opens the file as UTF-8.
        if (!out.open(QIODevice::WriteOnly) || out.write("\xEF\xBB\xBF") < 0 ||
            out.write(report.csv().toUtf8()) < 0 || !out.commit()) {
            print(stderr, QStringLiteral("Файл %1 не удалось записать.\n").arg(csvPath));
            return 2;
        }
    }
    return report.exitCode();
}
