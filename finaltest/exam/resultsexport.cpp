#include "resultsexport.h"

#include "tableexport.h"

#include <xlsxwriter.h>

#include <array>

namespace {

QString localTime(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// The columns of texts the journal holds as they were given (the student's own words, the
// letters, the attempt's id), which TableExport::inert() guards in the CSV: a journal on a server
// or a copied file may hold anything there, and an empty first answer already starts with a minus.
constexpr int kStudentColumn = 2;
constexpr std::array kJournalTextColumns{kStudentColumn, 3, 4, 9, 10, 11};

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
    QList<QStringList> rows{titles()};
    for (const JournalEntry &entry : entries) {
        QStringList fields = row(entry);
        for (const int column : kJournalTextColumns)
            fields[column] = TableExport::inert(fields[column]);
        rows << fields;
    }
    return TableExport::csv(rows);
}

void writeCsv(const QString &path, const QList<JournalEntry> &entries)
{
    TableExport::writeFile(path, csv(entries));
}

void writeXlsx(const QString &path, const QList<JournalEntry> &entries)
{
    const auto width = [](int column) { return column == kStudentColumn ? 28 : 16; };
    TableExport::writeWorkbook(
        path, "Результаты", titles(), width, [&entries](lxw_workbook *, lxw_worksheet *sheet) {
            for (int r = 0; r < entries.size(); ++r) {
                const QStringList fields = row(entries[r]);
                for (int column = 0; column < fields.size(); ++column) {
                    const lxw_row_t line = lxw_row_t(r + 1);
                    // The counts and the mark are numbers a teacher may sum; all else is text,
                    // never a formula, whatever a student typed.
                    if (column >= 5 && column <= 7)
                        worksheet_write_number(sheet, line, lxw_col_t(column),
                                               fields[column].toDouble(), nullptr);
                    else
                        worksheet_write_string(sheet, line, lxw_col_t(column),
                                               fields[column].toUtf8().constData(), nullptr);
                }
            }
        });
}

} // namespace ResultsExport
