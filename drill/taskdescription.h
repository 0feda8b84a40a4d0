#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A task of the drill program as the teacher writes it in zad/k/task.ini beside the program:
// a caption and the steps the student goes through. docs/task-descriptions.md gives the format.

// A cell rectangle in grid coordinates from 0 (column 0 is A, row 0 is sheet row 1), first
// corner at the top left.
struct CellRange
{
    int firstColumn = 0;
    int firstRow = 0;
    int lastColumn = 0;
    int lastRow = 0;

    bool operator==(const CellRange &) const = default;
};

// What the student presses to finish a step: "Далее" or a button of the toolbar.
enum class TaskAction { Next, Currency, Percent, AutoSum, Bold, Italic, Underline };

// A condition on the sheet that must hold when the step is finished.
struct TaskCheck
{
    enum class Kind { Filled, Number, Formula, Value, Bold, Italic, Underline, Currency, Percent };

    Kind kind = Kind::Filled;
    CellRange cells;
    double value = 0; // Kind::Value only

    bool operator==(const TaskCheck &) const = default;
};

struct TaskStep
{
    QString instruction; // the file's instruction lines joined by "\n"
    TaskAction on = TaskAction::Next;
    // The cells a toolbar button applies to in this step; without them, the student's selection.
    std::optional<CellRange> cells;
    QList<TaskCheck> checks;
    QString missing; // what the student reads when a check fails; never empty
    bool end = false;

    bool operator==(const TaskStep &) const = default;
};

struct TaskDescription
{
    static constexpr qsizetype kMaxFileSize = 64 * 1024;
    static constexpr int kMaxSteps = 20;

    QString caption;
    // Set, the task keeps the rules of the course's first exercise: the cells hold texts as
    // typed, and the currency and percent buttons write this suffix behind them.
    QString suffix;
    QList<TaskStep> steps;

    // What a step says when its checks fail and the description names no message of its own.
    static QString defaultMissing();
    // Task 1, the specialities and their fees, as the program carries it.
    static TaskDescription firstTask();

    // Reads a description; on failure returns nothing and sets `error` to a Russian message that
    // names the file and the line: "Файл …/zad/2/task.ini, строка 7: неизвестный ключ «colour»."
    static std::optional<TaskDescription> load(const QString &fileName, QString *error);
    // The same for a text already read; `fileName` only names the file in the message.
    static std::optional<TaskDescription> parse(const QByteArray &text, const QString &fileName,
                                                QString *error);

    bool operator==(const TaskDescription &) const = default;
};

// Parses "B6", "A1:C10" (Cyrillic look-alikes accepted); nothing when malformed or off the grid.
std::optional<CellRange> parseCellRange(const QString &text);
