#include "formulaengine.h"

#include "formulatranslator.h"
#include "sheet.h"

#include <QHash>
#include <QRegularExpression>

#include <ixion/address.hpp>
#include <ixion/cell.hpp>
#include <ixion/cell_access.hpp>
#include <ixion/formula.hpp>
#include <ixion/formula_name_resolver.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <ixion/types.hpp>

#include <algorithm>
#include <cmath>

namespace {

struct ErrorText
{
    ixion::formula_error_t error;
    const char16_t *text;
};

// ixion's formula errors as a Russian spreadsheet shows them. ixion reports a circular reference
// as an unavailable reference, and text in arithmetic as an invalid expression.
constexpr ErrorText kErrorTexts[] = {
    {ixion::formula_error_t::ref_result_not_available, u"#ССЫЛКА!"},
    {ixion::formula_error_t::division_by_zero, u"#ДЕЛ/0!"},
    {ixion::formula_error_t::invalid_expression, u"#ЗНАЧ!"},
    {ixion::formula_error_t::name_not_found, u"#ИМЯ?"},
    {ixion::formula_error_t::no_range_intersection, u"#ПУСТО!"},
    {ixion::formula_error_t::invalid_value_type, u"#ЗНАЧ!"},
};

const QString kValueError = QStringLiteral("#ЗНАЧ!");

// What ixion is given for a formula that cannot be parsed: an unknown name, so that the cells
// that use it get the same error.
constexpr char kUnparsedFormula[] = "#NAME?";

bool inGrid(int column, int row)
{
    return column >= 0 && column < Sheet::kColumns && row >= 0 && row < Sheet::kRows;
}

int indexOf(int column, int row)
{
    return row * Sheet::kColumns + column;
}

std::optional<double> typedNumber(const QString &typed)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    QString text = typed.trimmed();
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A spreadsheet's General format: up to ten significant digits, no trailing zeros, a decimal
// comma.
QString numberText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // not "-0"
    return QString::number(value, 'g', 10).replace(u'.', u',').replace(u'e', u'E');
}

bool isErrorText(const QString &text)
{
    for (const ErrorText &error : kErrorTexts) {
        if (text == QStringView(error.text))
            return true;
    }
    return false;
}

struct Shown
{
    QString text;
    std::optional<double> number;
};

} // namespace

struct FormulaEngine::Private
{
    struct Cell
    {
        QString typed;
        Shown shown;
        bool formula = false;
        bool comparison = false;
        QList<QPoint> precedents;
    };

    // ixion's model of the sheet, made when first needed or by prepare(). ixion's own document
    // would hold a sheet as large as a spreadsheet's, a million rows by sixteen thousand
    // columns; the model is only as large as the task's grid.
    struct Model
    {
        Model()
            : context(ixion::rc_size_t(Sheet::kRows, Sheet::kColumns)),
              resolver(ixion::formula_name_resolver::get(ixion::formula_name_resolver_t::excel_a1,
                                                         &context))
        {
            context.append_sheet("Лист1");
        }

        ixion::model_context context;
        std::unique_ptr<ixion::formula_name_resolver> resolver;
        // What changed since the last calculation: the cells that hold values, and the formula
        // cells, which are to be calculated themselves.
        ixion::abs_range_set_t changedValues;
        ixion::abs_range_set_t changedFormulas;
    };

    Model &model()
    {
        if (!ixionModel)
            ixionModel = std::make_unique<Model>();
        return *ixionModel;
    }

    const Cell *cellAt(int column, int row) const
    {
        return inGrid(column, row) ? &cells.at(indexOf(column, row)) : nullptr;
    }

    Shown formulaShown(int index, QHash<int, Shown> &known) const;
    void put(int index);
    void remake();
    void recalculate(int edited, QList<QPoint> &changed);

    std::unique_ptr<Model> ixionModel;
    QList<Cell> cells = QList<Cell>(Sheet::kColumns * Sheet::kRows);
};

Shown FormulaEngine::Private::formulaShown(int index, QHash<int, Shown> &known) const
{
    if (const auto found = known.constFind(index); found != known.constEnd())
        return *found;
    const Cell &cell = cells.at(index);
    const ixion::abs_address_t address(0, index / Sheet::kColumns, index % Sheet::kColumns);
    const ixion::formula_result result = ixionModel->context.get_formula_result(address);
    Shown shown{kValueError, std::nullopt};
    switch (result.get_type()) {
    case ixion::formula_result::result_type::value: {
        const double value = result.get_value();
        if (!std::isfinite(value))
            shown.text = QStringLiteral("#ЧИСЛО!");
        else if (cell.comparison)
            shown.text = value != 0 ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
        else
            shown = {numberText(value), value};
        break;
    }
    case ixion::formula_result::result_type::string:
        shown.text = QString::fromStdString(result.get_string());
        break;
    case ixion::formula_result::result_type::error: {
        const auto error =
            std::find_if(std::begin(kErrorTexts), std::end(kErrorTexts),
                         [&](const ErrorText &e) { return e.error == result.get_error(); });
        if (error != std::end(kErrorTexts)) {
            shown.text = QString::fromUtf16(error->text);
            break;
        }
        // ixion 0.17 gives its own internal error where "+" meets an error in a cell, instead
        // of passing that error on; the error of the cell it comes from is the one to show.
        known.insert(index, shown); // a cycle ends here
        for (const QPoint &precedent : cell.precedents) {
            const int from = indexOf(precedent.x(), precedent.y());
            if (!cells.at(from).formula)
                continue;
            const QString text = formulaShown(from, known).text;
            if (isErrorText(text)) {
                shown.text = text;
                break;
            }
        }
        break;
    }
    case ixion::formula_result::result_type::matrix:
        break;
    }
    known.insert(index, shown);
    return shown;
}

void FormulaEngine::Private::recalculate(int edited, QList<QPoint> &changed)
{
    // ixion finds the formula cells that hang on what changed, directly or through others, in
    // the order they are to be calculated, and calculates just those; reading back every
    // formula is cheap next to that, and finds which of them now show something else.
    Model &sheet = model();
    const std::vector<ixion::abs_range_t> dirty = ixion::query_and_sort_dirty_cells(
        sheet.context, sheet.changedValues, &sheet.changedFormulas);
    ixion::calculate_sorted_cells(sheet.context, dirty, 0);
    sheet.changedValues.clear();
    sheet.changedFormulas.clear();
    QHash<int, Shown> known;
    for (int index = 0; index < cells.size(); ++index) {
        Cell &cell = cells[index];
        if (!cell.formula)
            continue;
        const Shown shown = formulaShown(index, known);
        if (shown.text == cell.shown.text && shown.number == cell.shown.number)
            continue;
        cell.shown = shown;
        if (index != edited)
            changed.append(QPoint(index % Sheet::kColumns, index / Sheet::kColumns));
    }
}

FormulaEngine::FormulaEngine() : m_impl(std::make_unique<Private>()) {}

FormulaEngine::~FormulaEngine() = default;

void FormulaEngine::prepare()
{
    m_impl->model();
}

// Puts what the cell holds into ixion's model, and marks it changed.
void FormulaEngine::Private::put(int index)
{
    Cell &cell = cells[index];
    const QString &typed = cell.typed;
    const ixion::abs_address_t address(0, index / Sheet::kColumns, index % Sheet::kColumns);
    Model &sheet = model();
    if (cell.formula) {
        const FormulaTranslator translator(Sheet::kColumns, Sheet::kRows);
        const FormulaTranslation translation = translator.translate(typed.mid(1));
        cell.comparison = translation.comparison;
        cell.precedents = translation.precedents;
        const std::string formula = translation.isFormula() ? translation.formula.toStdString()
                                                            : std::string(kUnparsedFormula);
        ixion::formula_tokens_t tokens =
            ixion::parse_formula_string(sheet.context, address, *sheet.resolver, formula);
        const ixion::formula_cell *formulaCell =
            sheet.context.set_formula_cell(address, std::move(tokens));
        ixion::register_formula_cell(sheet.context, address, formulaCell);
        sheet.changedFormulas.insert(address);
    } else {
        if (typed.isEmpty()) {
            sheet.context.empty_cell(address);
        } else if (const std::optional<double> value = typedNumber(typed)) {
            sheet.context.set_numeric_cell(address, *value);
            cell.shown = {numberText(*value), value};
        } else {
            sheet.context.set_string_cell(address, typed.toStdString());
            cell.shown = {typed, std::nullopt};
        }
        sheet.changedValues.insert(address);
    }
}

// ixion 0.17 with mdds 2.0 can fail an assertion (mdds::rtree::erase_impl) when a formula cell
// that listens to many cells is made to stop listening, so a formula is never unregistered:
// the model is made anew from what the cells hold: some 20 ms on a grid of formulas only,
// about one for a task's sheet.
void FormulaEngine::Private::remake()
{
    ixionModel.reset();
    for (int index = 0; index < cells.size(); ++index) {
        if (!cells.at(index).typed.isEmpty())
            put(index);
    }
}

QList<QPoint> FormulaEngine::setTyped(int column, int row, const QString &typed)
{
    if (!inGrid(column, row))
        return {};
    const int index = indexOf(column, row);
    Private::Cell &cell = m_impl->cells[index];
    const bool hadFormula = cell.formula;
    cell = {typed, {}, typed.startsWith(u'='), false, {}};
    if (hadFormula)
        m_impl->remake();
    else
        m_impl->put(index);

    QList<QPoint> changed{QPoint(column, row)};
    m_impl->recalculate(index, changed);
    return changed;
}

QString FormulaEngine::typed(int column, int row) const
{
    const Private::Cell *cell = m_impl->cellAt(column, row);
    return cell ? cell->typed : QString();
}

QString FormulaEngine::shown(int column, int row) const
{
    const Private::Cell *cell = m_impl->cellAt(column, row);
    return cell ? cell->shown.text : QString();
}

std::optional<double> FormulaEngine::number(int column, int row) const
{
    const Private::Cell *cell = m_impl->cellAt(column, row);
    return cell ? cell->shown.number : std::nullopt;
}

bool FormulaEngine::isFormula(int column, int row) const
{
    const Private::Cell *cell = m_impl->cellAt(column, row);
    return cell && cell->formula;
}

QString FormulaEngine::autoSumFormula(int column, int row) const
{
    if (!inGrid(column, row))
        return {};
    const auto formula = [](int firstColumn, int firstRow, int lastColumn, int lastRow) {
        const QString first = FormulaTranslator::cellName(firstColumn, firstRow);
        const QString last = FormulaTranslator::cellName(lastColumn, lastRow);
        return QStringLiteral("=СУММ(%1)").arg(first == last ? first : first + u':' + last);
    };
    int top = row;
    while (top > 0 && number(column, top - 1))
        --top;
    if (top < row)
        return formula(column, top, column, row - 1);
    int left = column;
    while (left > 0 && number(left - 1, row))
        --left;
    if (left < column)
        return formula(left, row, column - 1, row);
    return {};
}
