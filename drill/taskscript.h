#pragma once

#include "formulaengine.h"
#include "taskdescription.h"

#include <QList>
#include <QPoint>
#include <QString>

// How a cell looks beyond its text: the toolbar's buttons set it.
struct CellLook
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    enum class Number { General, Currency, Percent };
    Number number = Number::General;

    bool operator==(const CellLook &) const = default;
};

// A task read from a description, played on a worksheet of its own: the cells as typed and as
// shown (formulas computed), how each cell looks, and the step the student has reached.
class TaskScript
{
public:
    // What a press did, for the window to show.
    enum class Outcome {
        Nothing,        // nothing for the window to say
        Incomplete,     // a check of the step failed: show message()
        NewInstruction, // the next step's instruction to be shown
        End             // the task is over: the window closes
    };

    explicit TaskScript(TaskDescription description);
    // Readies the formula engine (see FormulaEngine::prepare()).
    void prepare() { m_engine.prepare(); }

    QString caption() const { return m_description.caption; }
    QString instruction() const { return m_description.steps.at(m_step).instruction; }
    int step() const { return m_step; }
    // The message of the last Incomplete outcome.
    QString message() const { return m_message; }

    // The student typed into a cell. Returns the cells whose shown text changed.
    QList<QPoint> type(int column, int row, const QString &typed);
    QString typed(int column, int row) const { return m_engine.typed(column, row); }
    // What the cell shows: its value in the cell's number format.
    QString shown(int column, int row) const;
    CellLook look(int column, int row) const;
    bool holdsNumber(int column, int row) const;

    // A button pressed: "Далее", or a toolbar button acting on the selected cells (AutoSum on
    // the current cell). A toolbar button that finishes the step acts on the step's own cells
    // where the description names them, and its checks come after it has acted.
    Outcome press(TaskAction action, const CellRange &selection, QPoint current);

private:
    void apply(TaskAction action, const CellRange &cells, QPoint current);
    bool allEmpty(const CellRange &cells) const;
    bool holds(const TaskCheck &check) const;
    CellLook &lookAt(int column, int row);

    TaskDescription m_description;
    int m_step = 0;
    QString m_message;
    FormulaEngine m_engine;
    QList<CellLook> m_looks;
};
