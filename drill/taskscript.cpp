#include "taskscript.h"

#include "worksheet.h"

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
    const double cents = std::round(value * 100);
    const int decimals = std::fmod(cents, 100) == 0 ? 0 : 2;
    return russian().toString(cents / 100, 'f', decimals) + QStringLiteral(" ₸");
}

// A share in hundredths, with no more decimals than it needs: "37,5%".
QString percentText(double value)
{
    QString text = russian().toString(std::round(value * 10000) / 100, 'f', 2);
    const QChar comma = russian().decimalPoint().front();
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(comma))
        text.chop(1);
    return text + QLatin1Char('%');
}

template <class Visit> void forEachCell(const CellRange &cells, Visit visit)
{
    for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
        for (int column = cells.firstColumn; column <= cells.lastColumn; ++column)
            visit(column, row);
    }
}

} // namespace

TaskScript::TaskScript(TaskDescription description)
    : m_description(std::move(description)), m_looks(Worksheet::kColumns * Worksheet::kRows)
{
    Q_ASSERT(!m_description.steps.isEmpty());
}

QList<QPoint> TaskScript::type(int column, int row, const QString &typed)
{
    return m_engine.setTyped(column, row, typed);
}

QString TaskScript::shown(int column, int row) const
{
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
    return m_looks.at(Worksheet::indexOf(column, row));
}

CellLook &TaskScript::lookAt(int column, int row)
{
    return m_looks[Worksheet::indexOf(column, row)];
}

bool TaskScript::holdsNumber(int column, int row) const
{
    return m_engine.number(column, row).has_value();
}

TaskScript::Outcome TaskScript::press(TaskAction action, const CellRange &selection, QPoint current)
{
    const TaskStep &step = m_description.steps.at(m_step);
    const bool finishes = step.on == action;
    if (action != TaskAction::Next) {
        if (finishes && step.cells) {
            // As in the classic exercise: a press over cells still empty does nothing at all.
            if (allEmpty(*step.cells))
                return Outcome::Nothing;
            apply(action, *step.cells, QPoint(step.cells->firstColumn, step.cells->firstRow));
        } else {
            apply(action, selection, current);
        }
        if (!finishes)
            return Outcome::Nothing;
    }
    // "Далее" on a step a toolbar button finishes tells what is still to be done.
    const bool done =
        finishes && std::all_of(step.checks.cbegin(), step.checks.cend(),
                                [this](const TaskCheck &check) { return holds(check); });
    if (!done) {
        m_message = step.missing;
        return Outcome::Incomplete;
    }
    if (step.end)
        return Outcome::End;
    ++m_step;
    return Outcome::NewInstruction;
}

void TaskScript::apply(TaskAction action, const CellRange &cells, QPoint current)
{
    // The font buttons switch by the first cell: all on where it is off, all off where it is on.
    const auto toggle = [&](bool CellLook::*flag) {
        const bool on = !(look(cells.firstColumn, cells.firstRow).*flag);
        forEachCell(cells, [&](int c, int r) { lookAt(c, r).*flag = on; });
    };
    const auto format = [&](CellLook::Number number) {
        forEachCell(cells, [&](int c, int r) { lookAt(c, r).number = number; });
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
            m_engine.setTyped(current.x(), current.y(), formula);
        break;
    }
    }
}

bool TaskScript::allEmpty(const CellRange &cells) const
{
    bool empty = true;
    forEachCell(cells, [&](int c, int r) { empty = empty && typed(c, r).isEmpty(); });
    return empty;
}

bool TaskScript::holds(const TaskCheck &check) const
{
    bool all = true;
    forEachCell(check.cells, [&](int c, int r) {
        const CellLook cell = look(c, r);
        const std::optional<double> value = m_engine.number(c, r);
        switch (check.kind) {
        case TaskCheck::Kind::Filled:
            all = all && !typed(c, r).trimmed().isEmpty();
            break;
        case TaskCheck::Kind::Number:
            all = all && value.has_value();
            break;
        case TaskCheck::Kind::Formula:
            all = all && m_engine.isFormula(c, r);
            break;
        case TaskCheck::Kind::Value:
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
