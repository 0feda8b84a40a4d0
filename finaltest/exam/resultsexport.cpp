#include "resultsexport.h"

#include "bankerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

QString localTime(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// A text a student typed may start like a formula; a spreadsheet program opening the CSV would
// run it. A leading apostrophe makes it text there.
QString inert(const QString &text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
        text.trimmed() == text)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The columns of texts the journal holds as they were given (the student's own words, the
// letters, the attempt's id), which inert() guards in the CSV: a journal on a server or a copied
// file may hold anything there, and an empty first answer already starts with a minus.
constexpr int kStudentColumn = 2;
constexpr std::array kJournalTextColumns{kStudentColumn, 3, 4, 9, 10, 11};

// A named pipe, a device or a socket under the name, links followed: the export would put the
// journal somewhere it is not kept (or, as root, replace a device with a file).
void refuseSpecial(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
        !S_ISDIR(info.st_mode)) {
        throw BankError(QStringLiteral("Не удалось записать файл %1: это не обычный файл, а "
                                       "канал, устройство или сокет.")
                            .arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace

namespace ResultsExport {

QStringList titles()
{
    return {QStringLiteral("Проверено"),          QStringLiteral("Начато"),
            QStringLiteral("Фамилия и имя"),      QStringLiteral("Группа"),
            QStringLiteral("Компьютер"),          QStringLiteral("Проверка №"),
            QStringLiteral("Правильных ответов"), QStringLiteral("Оценка"),
            QStringLiteral("Номера вопросов"),    QStringLiteral("Отмеченные ответы"),
            QStringLiteral("Верные ответы"),      QStringLiteral("Попытка")};
}

QStringList row(const JournalEntry &entry)
{
    QStringList numbers;
    for (const qint64 number : entry.questions)
        numbers << QString::number(number);
    QStringList answers;
    for (const QString &answer : entry.answers)
        answers << (answer.isEmpty() ? QStringLiteral("-") : answer);
    return {localTime(entry.checked),
            localTime(entry.began),
            entry.student,
            entry.group,
            entry.computer,
            QString::number(entry.check),
            QString::number(entry.correct),
            QString::number(entry.mark),
            numbers.join(QLatin1Char(' ')),
            answers.join(QLatin1Char(' ')),
            entry.keys.join(QLatin1Char(' ')),
            entry.attempt};
}

QByteArray csv(const QList<JournalEntry> &entries)
{
    QStringList lines;
    QStringList header;
    for (const QString &title : titles())
        header << csvField(title);
    lines << header.join(QLatin1Char(';'));
    for (const JournalEntry &entry : entries) {
        QStringList fields = row(entry);
        for (const int column : kJournalTextColumns)
            fields[column] = inert(fields[column]);
        for (QString &field : fields)
            field = csvField(field);
        lines << fields.join(QLatin1Char(';'));
    }
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

void writeCsv(const QString &path, const QList<JournalEntry> &entries)
{
    refuseSpecial(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv(entries)) < 0 || !file.commit()) {
        throw BankError(QStringLiteral("Не удалось записать файл %1: %2.")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

void writeXlsx(const QString &path, const QList<JournalEntry> &entries)
{
    refuseSpecial(path);
    const QString shown = QDir::toNativeSeparators(path);
    // libxlsxwriter writes the named file itself: a new one beside the target first.
    QTemporaryFile temporary(QFileInfo(path).absolutePath() +
                             QStringLiteral("/.results-XXXXXX.xlsx"));
    if (!temporary.open()) {
        throw BankError(
            QStringLiteral("Не удалось записать файл %1: %2.").arg(shown, temporary.errorString()));
    }
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());

    lxw_workbook *workbook = workbook_new(temporaryName.constData());
    if (!workbook) {
        throw BankError(QStringLiteral("Не удалось создать книгу %1.").arg(shown));
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Результаты");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    const QStringList header = titles();
    for (int column = 0; column < header.size(); ++column) {
        worksheet_write_string(sheet, 0, lxw_col_t(column), header[column].toUtf8().constData(),
                               bold);
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column),
                             column == kStudentColumn ? 28 : 16, nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    for (int r = 0; r < entries.size(); ++r) {
        const QStringList fields = row(entries[r]);
        for (int column = 0; column < fields.size(); ++column) {
            const lxw_row_t line = lxw_row_t(r + 1);
            // The counts and the mark are numbers a teacher may sum; all else is text, never a
            // formula, whatever a student typed.
            if (column >= 5 && column <= 7)
                worksheet_write_number(sheet, line, lxw_col_t(column), fields[column].toDouble(),
                                       nullptr);
            else
                worksheet_write_string(sheet, line, lxw_col_t(column),
                                       fields[column].toUtf8().constData(), nullptr);
        }
    }
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        throw BankError(QStringLiteral("Не удалось записать книгу %1: %2.")
                            .arg(shown, QString::fromUtf8(lxw_strerror(result))));
    }
    // rename() replaces a file of that name in one step.
    if (std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        throw BankError(QStringLiteral("Не удалось записать файл %1: %2.")
                            .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    }
    temporary.setAutoRemove(false);
}

} // namespace ResultsExport
