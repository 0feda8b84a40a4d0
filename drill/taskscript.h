#pragma once

#include "formulaengine.h"
#include "taskdescription.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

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
// A description with a suffix plays by the first exercise's rules (see textsOnly()).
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
    void prepare();

    // The first exercise's rules: the cells hold texts as typed, nothing is computed and a lone
    // space fills a cell; only the currency and percent buttons act, writing the suffix behind
    // texts. The currency button finishes its step from any step before it too, and "Далее" on
    // that step checks the step before it again.
    bool textsOnly() const { return !m_description.suffix.isEmpty(); }

    QString caption() const { return m_description.caption; }
    QString instruction() const { return m_description.steps.at(m_step).instruction; }
    int step() const { return m_step; }
    // The message of the last Incomplete outcome.
    QString message() const { return m_message; }

    // The student typed into a cell. Returns the cells whose shown text changed.
    QList<QPoint> type(int column, int row, const QString &typed);
    QString typed(int column, int row) const;
    // What the cell shows: its value in the cell's number format.
    QString shown(int column, int row) const;
    CellLook look(int column, int row) const;
    bool holdsNumber(int column, int row) const;

    // A button pressed: "Далее", or a toolbar button acting on the selected cells (AutoSum on
    // the current cell). A toolbar button that finishes the step acts on the step's own cells
    // where the description names them, and its checks come after it has acted.
    Outcome press(TaskAction action, const CellRange &selection, QPoint current);
    // The cells whose text or look the last press changed.
    const QList<QPoint> &changedCells() const { return m_changed; }
    // Whether a button does anything at this step.
    bool isEnabled(TaskAction action) const;

private:
    Outcome pressOnTexts(TaskAction action);
    Outcome finishStep(const TaskStep &step);
    void apply(TaskAction action, const CellRange &cells, QPoint current);
    void appendSuffix(const CellRange &cells);
    std::optional<qsizetype> currencyStep() const;
    bool allEmpty(const CellRange &cells) const;
    bool holds(const TaskStep &step) const;
    bool holds(const TaskCheck &check) const;
    CellLook &lookAt(int column, int row);

    TaskDescription m_description;
    int m_step = 0;
    QString m_message;
    QList<QPoint> m_changed;
    FormulaEngine m_engine;
    // The cells' texts of a task played on texts only; the formula engine holds them otherwise.
    QList<QString> m_texts;
    QList<CellLook> m_looks;
};
