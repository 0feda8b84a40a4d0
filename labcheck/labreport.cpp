/*
 * Turns the results gathered for each workbook into terminal text, CSV records and an exit code.
 * text() is the entry for the terminal: a single file goes through fileText() step by step, any
 * other number of files through table(), one row per file. csv() builds the same rows for a
 * spreadsheet. The totals in these outputs come from passedCount(), so the terminal and the CSV
 * agree. A file with an error is reported by that error alone, without steps or totals.
 */
#include "labreport.h"

namespace {

const QString kPassed = QStringLiteral("✓");
const QString kFailed = QStringLiteral("✗");
const QString kTeacher = QStringLiteral("проверяет преподаватель");

// A teacher's step enters neither number: with 12 steps, one of them the teacher's and one failed,
// it returns 10 and sets checkable to 11. Whatever checkable held before is overwritten.
int passedCount(const QList<StepResult> &steps, int *checkable)
{
    int passed = 0;
    *checkable = 0;
    for (const StepResult &step : steps) {
        if (step.status == StepResult::Status::Teacher)
            continue;
        ++*checkable;
        passed += step.status == StepResult::Status::Passed;
    }
    return passed;
}

// A field is quoted only when it holds a semicolon, a quote or a line feed. Inner quotes are
// doubled before the outer ones are added, so a;"b" becomes "a;""b""".
QString csvField(QString text)
{
    if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + text + u'"';
    }
    return text;
}

} // namespace

QString LabReport::fileText(const File &file) const
{
    QString out = QStringLiteral("Файл: %1\n").arg(file.name);
    if (!file.error.isEmpty())
        return out + QStringLiteral("✗ Файл не прочитан как книга: %1\n").arg(file.error);
    int number = 0;
    for (const StepResult &step : file.steps) {
        ++number;
        switch (step.status) {
        case StepResult::Status::Passed:
            out += QStringLiteral("%1 %2. %3\n").arg(kPassed).arg(number).arg(step.name);
            break;
        case StepResult::Status::Failed:
            // The name and the found text go in through one arg() call, so a "%1" inside a step's
            // name stays text and is not filled with what was found.
            out += QStringLiteral("%1 %2. %3\n    Найдено: %4\n")
                       .arg(kFailed)
                       .arg(number)
                       .arg(step.name, step.found);
            if (!step.hint.isEmpty())
                out += QStringLiteral("    Подсказка: %1\n").arg(step.hint);
            break;
        case StepResult::Status::Teacher:
            out += QStringLiteral("• %1. %2 — %3: %4\n")
                       .arg(number)
                       .arg(step.name, kTeacher, step.found);
            break;
        }
    }
    int checkable = 0;
    const int passed = passedCount(file.steps, &checkable);
    out +=
        QStringLiteral("Итог: выполнено %1 из %2 проверяемых шагов.\n").arg(passed).arg(checkable);
    return out;
}

QString LabReport::table() const
{
    QString out = QStringLiteral("Шаги:\n");
    int number = 0;
    for (const LabStep &step : m_lab.steps) {
        ++number;
        out += QStringLiteral("%1. %2%3\n")
                   .arg(number)
                   .arg(step.name,
                        step.checks.isEmpty() ? QStringLiteral(" (") + kTeacher + u')' : QString());
    }
    // Four is the length of the heading "Файл", so the column fits its heading even when the names
    // are shorter.
    int width = 4;
    for (const File &file : m_files)
        width = std::max(width, int(file.name.size()));
    out += u'\n' + QStringLiteral("Файл").leftJustified(width);
    // Each step takes three characters, a space and a number padded to two. The marks in the rows
    // below are padded the same way, which keeps them under their numbers.
    for (int k = 1; k <= m_lab.steps.size(); ++k)
        out += u' ' + QString::number(k).rightJustified(2);
    out += QStringLiteral("  Итог\n");
    for (const File &file : m_files) {
        out += file.name.leftJustified(width);
        if (!file.error.isEmpty()) {
            out += QStringLiteral("  не прочитан: %1\n").arg(file.error);
            continue;
        }
        for (const StepResult &step : file.steps) {
            out += u' ' + (step.status == StepResult::Status::Passed   ? kPassed
                           : step.status == StepResult::Status::Failed ? kFailed
                                                                       : QStringLiteral("•"))
                              .rightJustified(2);
        }
        int checkable = 0;
        const int passed = passedCount(file.steps, &checkable);
        out += QStringLiteral("  %1/%2\n").arg(passed).arg(checkable);
    }
    return out;
}

QString LabReport::text() const
{
    QString out =
        QStringLiteral("Лабораторная работа №%1. %2\n").arg(m_lab.number).arg(m_lab.caption);
    if (m_files.size() == 1)
        return out + fileText(m_files.first());
    return out + table();
}

QString LabReport::csv() const
{
    QStringList header{QStringLiteral("Файл")};
    int number = 0;
    for (const LabStep &step : m_lab.steps)
        header << csvField(QStringLiteral("%1. %2").arg(++number).arg(step.name));
    header << QStringLiteral("Выполнено") << QStringLiteral("Проверяемых шагов");
    QString out = header.join(u';') + u'\n';
    for (const File &file : m_files) {
        QStringList row{csvField(file.name)};
        if (!file.error.isEmpty()) {
            // The record stops after the reason, so an unreadable file has two fields however many
            // columns the header has.
            row << csvField(QStringLiteral("не прочитан: ") + file.error);
            out += row.join(u';') + u'\n';
            continue;
        }
        for (const StepResult &step : file.steps) {
            row << csvField(step.status == StepResult::Status::Passed ? kPassed
                            : step.status == StepResult::Status::Failed
                                ? kFailed + u' ' + step.found
                                : kTeacher);
        }
        int checkable = 0;
        const int passed = passedCount(file.steps, &checkable);
        row << QString::number(passed) << QString::number(checkable);
        out += row.join(u';') + u'\n';
    }
    return out;
}

int LabReport::exitCode() const
{
    // An unreadable file outranks a failed step, so it ends the search at once. A failed step only
    // sets the code, because a later file may still be unreadable.
    int code = 0;
    for (const File &file : m_files) {
        if (!file.error.isEmpty())
            return 2;
        for (const StepResult &step : file.steps) {
            if (step.status == StepResult::Status::Failed)
                code = 1;
        }
    }
    return code;
}
