/*
 * Plays a task step by step on a worksheet. In one mode the formula engine holds the cells; in the
 * other, chosen by textsOnly(), m_texts holds plain strings and the engine is left alone. A press
 * goes through press(), which may change cells through apply() or appendSuffix(), tests the step's
 * checks with holds() and then moves m_step, ends the task or leaves a message. The caller reads
 * changedCells(), message() and instruction() after the press, since the next one overwrites them.
 */
#include "taskscript.h"

#include "sheet.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// How close a computed value must come to the one a check asks for.
constexpr double kTolerance = 0.005;

const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// An amount with the sign of the tenge: "12 000 ₸", kopecks-like hundredths only where there
// are any ("12,50 ₸"), so that the amounts of the tasks fit their cells.
QString currencyText(double value)
{
    // Rounding to whole hundredths comes first, so the choice of decimals matches what is printed:
    // 11.999 becomes 1200 and prints as "12 ₸", while 12.5 becomes 1250, leaves a remainder of 50
    // and prints as "12,50 ₸".
    const double cents = std::round(value * 100);
    const int decimals = std::fmod(cents, 100) == 0 ? 0 : 2;
    return russian().toString(cents / 100, 'f', decimals) + QStringLiteral(" ₸");
}

// A share in hundredths, with no more decimals than it needs: "37,5%".
QString percentText(double value)
{
    // Two decimals are always written, so the zero stripping below stops at the comma and cannot
    // eat into the whole part: 0.5 gives "50,00", then "50,", then "50%".
    QString text = russian().toString(std::round(value * 10000) / 100, 'f', 2);
    const QChar comma = russian().decimalPoint().front();
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(comma))
        text.chop(1);
    return text + QLatin1Char('%');
}

// Visits row by row with both corners included; a range whose last corner lies before its first
// visits nothing.
template <class Visit> void forEachCell(const CellRange &cells, Visit visit)
{
    for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
        for (int column = cells.firstColumn; column <= cells.lastColumn; ++column)
            visit(column, row);
    }
}

} // namespace

// m_description is declared first in the class, so textsOnly() can already be asked in the body.
// m_looks is sized in both modes because holds() reads a look for texts too. At least one step is
// needed, as instruction() and press() index the list without a test.
TaskScript::TaskScript(TaskDescription description)
    : m_description(std::move(description)), m_looks(Sheet::kColumns * Sheet::kRows)
{
    Q_ASSERT(!m_description.steps.isEmpty());
    if (textsOnly())
        m_texts.resize(Sheet::kColumns * Sheet::kRows);
}

void TaskScript::prepare()
{
    if (!textsOnly())
        m_engine.prepare();
}

QList<QPoint> TaskScript::type(int column, int row, const QString &typed)
{
    if (!textsOnly())
        return m_engine.setTyped(column, row, typed);
    if (!Sheet::contains(column, row))
        return {};
    m_texts[Sheet::indexOf(column, row)] = typed;
    return {QPoint(column, row)};
}

QString TaskScript::typed(int column, int row) const
{
    return textsOnly() ? m_texts.at(Sheet::indexOf(column, row)) : m_engine.typed(column, row);
}

QString TaskScript::shown(int column, int row) const
{
    if (textsOnly())
        return typed(column, row);
    // The number formats apply only where the engine has a number; a text or an empty cell keeps
    // the engine's own display even when its look says Currency or Percent.
    const std::optional<double> value = m_engine.number(column, row);
    if (value) {
        switch (look(column, row).number) {
        case CellLook::Number::General:
            break;
        case CellLook::Number::Currency:
            return currencyText(*value);
        case CellLook::Number::Percent:
            return percentText(*value);
        }
    }
    return m_engine.shown(column, row);
}

CellLook TaskScript::look(int column, int row) const
{
    return m_looks.at(Sheet::indexOf(column, row));
}

CellLook &TaskScript::lookAt(int column, int row)
{
    return m_looks[Sheet::indexOf(column, row)];
}

bool TaskScript::holdsNumber(int column, int row) const
{
    return !textsOnly() && m_engine.number(column, row).has_value();
}

bool TaskScript::isEnabled(TaskAction action) const
{
    if (!textsOnly())
        return true;
    switch (action) {
    case TaskAction::Bold:
    case TaskAction::Italic:
    case TaskAction::Underline:
        // Texts have no font of their own.
        return false;
    case TaskAction::Currency:
        // The suffix goes on once; a second one would be wrong.
        return currencyStep().has_value();
    case TaskAction::Next:
    case TaskAction::Percent:
    case TaskAction::AutoSum:
        break;
    }
    return true;
}

TaskScript::Outcome TaskScript::press(TaskAction action, const CellRange &selection, QPoint current)
{
    // Cleared before either mode runs, so changedCells() never repeats cells of an earlier press.
    m_changed.clear();
    if (textsOnly())
        return pressOnTexts(action);

    const TaskStep &step = m_description.steps.at(m_step);
    const bool finishes = step.on == action;
    if (action != TaskAction::Next) {
        if (finishes && step.cells) {
            // As in the first exercise: a press over cells still empty does nothing at all.
            if (allEmpty(*step.cells))
                return Outcome::Nothing;
            // The step's cells replace the student's selection, and their first corner replaces
            // the current cell, so AutoSum writes its formula there.
            apply(action, *step.cells, QPoint(step.cells->firstColumn, step.cells->firstRow));
        } else {
            apply(action, selection, current);
        }
        // The button has still acted on the selection; only the step stays where it is.
        if (!finishes)
            return Outcome::Nothing;
    }
    // "Далее" on a step a toolbar button finishes tells what is still to be done.
    if (!finishes) {
        m_message = step.missing;
        return Outcome::Incomplete;
    }
    return finishStep(step);
}

// Shared by both modes. m_step moves only when the checks hold and the step is not an end, so the
// last step has to carry `end`, or m_step would run past the list.
TaskScript::Outcome TaskScript::finishStep(const TaskStep &step)
{
    if (!holds(step)) {
        m_message = step.missing;
        return Outcome::Incomplete;
    }
    if (step.end)
        return Outcome::End;
    ++m_step;
    return Outcome::NewInstruction;
}

TaskScript::Outcome TaskScript::pressOnTexts(TaskAction action)
{
    const TaskStep &step = m_description.steps.at(m_step);
    switch (action) {
    case TaskAction::Next:
        if (step.on == TaskAction::Next)
            return finishStep(step);
        // The student may have emptied a cell of the step before; that is what is told.
        if (m_step > 0) {
            const TaskStep &before = m_description.steps.at(m_step - 1);
            // m_step does not move here: the outcome makes the window show the current instruction
            // again, and the step still waits for its own button.
            if (holds(before))
                return Outcome::NewInstruction;
            m_message = before.missing;
        } else {
            m_message = step.missing;
        }
        return Outcome::Incomplete;
    case TaskAction::Currency: {
        // Its checks come before the suffix, which must not go on twice.
        const std::optional<qsizetype> at = currencyStep();
        if (!at)
            return Outcome::Nothing;
        const TaskStep &target = m_description.steps.at(*at);
        // currencyStep() returns only steps that name cells, so the empty default range is never
        // used.
        const CellRange cells = target.cells.value_or(CellRange{});
        if (allEmpty(cells))
            return Outcome::Nothing;
        if (!holds(target)) {
            m_message = target.missing;
            return Outcome::Incomplete;
        }
        appendSuffix(cells);
        if (target.end)
            return Outcome::End;
        // Steps between the current one and the target are passed over without their checks:
        // pressed at step 0 with the currency step at 2, m_step becomes 3.
        m_step = int(*at) + 1;
        return Outcome::NewInstruction;
    }
    case TaskAction::Percent:
        // Covers the whole sheet whatever is selected, and does not move the step.
        appendSuffix({0, 0, Sheet::kColumns - 1, Sheet::kRows - 1});
        return Outcome::Nothing;
    case TaskAction::AutoSum:
    case TaskAction::Bold:
    case TaskAction::Italic:
    case TaskAction::Underline:
        break;
    }
    return Outcome::Nothing;
}

// Searches from the current step onwards, so a currency step already finished is not found again.
std::optional<qsizetype> TaskScript::currencyStep() const
{
    for (qsizetype k = m_step; k < m_description.steps.size(); ++k) {
        const TaskStep &step = m_description.steps.at(k);
        if (step.on == TaskAction::Currency && step.cells)
            return k;
    }
    return std::nullopt;
}

void TaskScript::appendSuffix(const CellRange &cells)
{
    forEachCell(cells, [&](int c, int r) {
        QString &text = m_texts[Sheet::indexOf(c, r)];
        // Empty cells stay empty; a bare suffix would make them pass a Filled check.
        if (!text.isEmpty()) {
            text += m_description.suffix;
            m_changed.append(QPoint(c, r));
        }
    });
}

void TaskScript::apply(TaskAction action, const CellRange &cells, QPoint current)
{
    // Only the cells whose look changes are told, so that the grid repaints no more than those.
    const auto setLook = [&](int c, int r, const CellLook &look) {
        if (lookAt(c, r) != look) {
            lookAt(c, r) = look;
            m_changed.append(QPoint(c, r));
        }
    };
    // The font buttons switch by the first cell: all on where it is off, all off where it is on.
    const auto toggle = [&](bool CellLook::*flag) {
        // Read once before the loop, because the loop changes that first cell itself. With A1 bold
        // and B1 plain, `on` is false and both end up plain.
        const bool on = !(look(cells.firstColumn, cells.firstRow).*flag);
        forEachCell(cells, [&](int c, int r) {
            CellLook changed = look(c, r);
            changed.*flag = on;
            setLook(c, r, changed);
        });
    };
    const auto format = [&](CellLook::Number number) {
        forEachCell(cells, [&](int c, int r) {
            CellLook changed = look(c, r);
            changed.number = number;
            setLook(c, r, changed);
        });
    };
    switch (action) {
    case TaskAction::Next:
        break;
    case TaskAction::Bold:
        toggle(&CellLook::bold);
        break;
    case TaskAction::Italic:
        toggle(&CellLook::italic);
        break;
    case TaskAction::Underline:
        toggle(&CellLook::underline);
        break;
    case TaskAction::Currency:
        format(CellLook::Number::Currency);
        break;
    case TaskAction::Percent:
        format(CellLook::Number::Percent);
        break;
    case TaskAction::AutoSum: {
        const QString formula = m_engine.autoSumFormula(current.x(), current.y());
        if (!formula.isEmpty())
            m_changed = m_engine.setTyped(current.x(), current.y(), formula);
        break;
    }
    }
}

// Does not trim, so a lone space counts as content in both modes.
bool TaskScript::allEmpty(const CellRange &cells) const
{
    bool empty = true;
    forEachCell(cells, [&](int c, int r) { empty = empty && typed(c, r).isEmpty(); });
    return empty;
}

bool TaskScript::holds(const TaskStep &step) const
{
    // A step without checks holds at once, so its button alone finishes it.
    return std::all_of(step.checks.cbegin(), step.checks.cend(),
                       [this](const TaskCheck &check) { return holds(check); });
}

// Every cell of the range must pass. On texts `value` stays empty and looks keep their defaults,
// so there only Filled can succeed.
bool TaskScript::holds(const TaskCheck &check) const
{
    bool all = true;
    forEachCell(check.cells, [&](int c, int r) {
        const CellLook cell = look(c, r);
        const std::optional<double> value = textsOnly() ? std::nullopt : m_engine.number(c, r);
        switch (check.kind) {
        case TaskCheck::Kind::Filled:
            // On texts, as in the first exercise, a lone space fills a cell too.
            all = all && !(textsOnly() ? typed(c, r) : typed(c, r).trimmed()).isEmpty();
            break;
        case TaskCheck::Kind::Number:
            all = all && value.has_value();
            break;
        case TaskCheck::Kind::Formula:
            all = all && !textsOnly() && m_engine.isFormula(c, r);
            break;
        case TaskCheck::Kind::Value:
            // `value` is tested before it is read, so a cell without a number fails. For a wanted
            // 12.5, 12.504 passes and 12.51 does not.
            all = all && value && std::abs(*value - check.value) <= kTolerance;
            break;
        case TaskCheck::Kind::Bold:
            all = all && cell.bold;
            break;
        case TaskCheck::Kind::Italic:
            all = all && cell.italic;
            break;
        case TaskCheck::Kind::Underline:
            all = all && cell.underline;
            break;
        case TaskCheck::Kind::Currency:
            all = all && cell.number == CellLook::Number::Currency;
            break;
        case TaskCheck::Kind::Percent:
            all = all && cell.number == CellLook::Number::Percent;
            break;
        }
    });
    return all;
}
