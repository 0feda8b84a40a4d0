#include "formulaengine.h"

#include "worksheet.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <ixion/address.hpp>
#include <ixion/cell_access.hpp>
#include <ixion/document.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/types.hpp>

#include <algorithm>
#include <cmath>

namespace {

struct FunctionName
{
    const char16_t *russian;
    const char *english;
};

// The functions the course teaches, by the names a Russian spreadsheet gives them and by the
// names ixion knows them under. Other names are not handed to ixion: it throws on functions it
// knows but has not implemented.
constexpr FunctionName kFunctions[] = {
    {u"СУММ", "SUM"}, {u"СРЗНАЧ", "AVERAGE"}, {u"МАКС", "MAX"}, {u"МИН", "MIN"}};

// Cyrillic letters that look like the sheet's column letters; students type references in a
// Russian layout.
constexpr char16_t kCyrillicLookAlikes[] = u"АВСЕНКМ";
constexpr char16_t kLatinLetters[] = u"ABCEHKM";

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

// Far above any number a student types: a cell that is no number stands at it, or at minus it, in
// MAX and MIN.
const QString kFarOff = QStringLiteral("100000000000000000000");

// The largest reference ixion resolves.
constexpr int kSheetColumns = 16384;
constexpr int kSheetRows = 1048576;

bool inGrid(int column, int row)
{
    return column >= 0 && column < Worksheet::kColumns && row >= 0 && row < Worksheet::kRows;
}

int indexOf(int column, int row)
{
    return row * Worksheet::kColumns + column;
}

QString cellName(int column, int row)
{
    QString letters;
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar(u'A' + (rest - 1) % 26));
    return letters + QString::number(row + 1);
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

struct Token
{
    enum Kind { Number, String, Name, Operator, Open, Close, Separator, Colon, End };
    Kind kind = End;
    QString text;
};

std::optional<QList<Token>> tokenize(const QString &formula)
{
    static const QStringList operators = {
        QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"), QStringLiteral("+"),
        QStringLiteral("-"),  QStringLiteral("*"),  QStringLiteral("/"),  QStringLiteral("^"),
        QStringLiteral("&"),  QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
        QStringLiteral("%")};
    const qsizetype size = formula.size();
    const auto isDigit = [&](qsizetype at) {
        return at < size && formula.at(at) >= u'0' && formula.at(at) <= u'9';
    };
    const auto isNamePart = [&](qsizetype at) {
        const QChar c = formula.at(at);
        return c.isLetterOrNumber() || c == u'$' || c == u'_';
    };

    QList<Token> tokens;
    qsizetype at = 0;
    while (at < size) {
        const QChar c = formula.at(at);
        const qsizetype start = at;
        if (c.isSpace()) {
            ++at;
        } else if (isDigit(at)) {
            while (isDigit(at))
                ++at;
            // A comma between digits is the decimal comma; anywhere else it separates arguments.
            if (at < size && (formula.at(at) == u',' || formula.at(at) == u'.') &&
                isDigit(at + 1)) {
                ++at;
                while (isDigit(at))
                    ++at;
            }
            tokens.append({Token::Number, formula.mid(start, at - start).replace(u',', u'.')});
        } else if (c == u'"') {
            // Text in quotes goes to ixion untouched. ixion has no doubled quote inside text, so
            // "a""b" reads as two texts in a row and fails as a spreadsheet would fail it.
            at = formula.indexOf(u'"', start + 1);
            if (at < 0)
                return std::nullopt;
            ++at;
            tokens.append({Token::String, formula.mid(start, at - start)});
        } else if (c.isLetter() || c == u'$' || c == u'_') {
            while (at < size && isNamePart(at))
                ++at;
            tokens.append({Token::Name, formula.mid(start, at - start)});
        } else if (c == u'(' || c == u')' || c == u';' || c == u',' || c == u':') {
            ++at;
            const Token::Kind kind = c == u'('   ? Token::Open
                                     : c == u')' ? Token::Close
                                     : c == u':' ? Token::Colon
                                                 : Token::Separator;
            tokens.append({kind, QString(c)});
        } else {
            const QStringView rest = QStringView(formula).sliced(at);
            const auto op = std::find_if(operators.cbegin(), operators.cend(),
                                         [&](const QString &op) { return rest.startsWith(op); });
            if (op == operators.cend())
                return std::nullopt;
            at += op->size();
            tokens.append({Token::Operator, *op});
        }
    }
    tokens.append(Token{Token::End, QString()});
    return tokens;
}

struct Area
{
    int firstColumn = 0;
    int firstRow = 0;
    int lastColumn = 0;
    int lastRow = 0;
};

// A part of a formula: the text ixion reads for it and, for a reference or a range, the cells
// it covers.
struct Operand
{
    QString text;
    std::optional<Area> area;
    bool comparison = false;
};

struct SyntaxError
{
};

// Turns the formula a Russian student types into one ixion parses and computes as a spreadsheet
// would, writing down the cells of the grid it refers to.
class FormulaTranslator
{
public:
    explicit FormulaTranslator(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    Operand formula()
    {
        Operand result = comparison();
        if (peek().kind != Token::End)
            throw SyntaxError();
        return result;
    }

    QList<QPoint> precedents() const { return m_precedents; }

private:
    const Token &peek() const { return m_tokens.at(m_next); }

    Token take()
    {
        if (peek().kind == Token::End)
            throw SyntaxError();
        return m_tokens.at(m_next++);
    }

    bool takeOperator(const QStringList &operators, QString *taken)
    {
        if (peek().kind != Token::Operator || !operators.contains(peek().text))
            return false;
        *taken = take().text;
        return true;
    }

    void expect(Token::Kind kind)
    {
        if (take().kind != kind)
            throw SyntaxError();
    }

    using Level = Operand (FormulaTranslator::*)();

    // Every operation goes to ixion in brackets, so that ixion cannot order them otherwise than
    // a spreadsheet does (ixion's 2^3^2 is 512, a spreadsheet's is 64).
    Operand binary(const QStringList &operators, Level next, bool compares = false)
    {
        Operand left = (this->*next)();
        QString op;
        while (takeOperator(operators, &op)) {
            const Operand right = (this->*next)();
            left = {u'(' + left.text + op + right.text + u')', std::nullopt, compares};
        }
        return left;
    }

    Operand comparison()
    {
        static const QStringList operators = {QStringLiteral("="),  QStringLiteral("<>"),
                                              QStringLiteral("<"),  QStringLiteral(">"),
                                              QStringLiteral("<="), QStringLiteral(">=")};
        return binary(operators, &FormulaTranslator::concatenation, true);
    }

    Operand concatenation() { return binary({QStringLiteral("&")}, &FormulaTranslator::sum); }

    Operand sum()
    {
        return binary({QStringLiteral("+"), QStringLiteral("-")}, &FormulaTranslator::product);
    }

    Operand product()
    {
        return binary({QStringLiteral("*"), QStringLiteral("/")}, &FormulaTranslator::power);
    }

    Operand power() { return binary({QStringLiteral("^")}, &FormulaTranslator::signedOperand); }

    Operand signedOperand()
    {
        QString sign;
        if (takeOperator({QStringLiteral("-"), QStringLiteral("+")}, &sign)) {
            const Operand operand = signedOperand();
            return {sign == u'-' ? QStringLiteral("(-%1)").arg(operand.text) : operand.text,
                    std::nullopt, false};
        }
        Operand operand = primary();
        QString percent;
        while (takeOperator({QStringLiteral("%")}, &percent))
            operand = {QStringLiteral("(%1/100)").arg(operand.text), std::nullopt, false};
        return operand;
    }

    Operand primary()
    {
        const Token token = take();
        switch (token.kind) {
        case Token::Number:
        case Token::String:
            return {token.text, std::nullopt, false};
        case Token::Open: {
            Operand inner = comparison();
            expect(Token::Close);
            return {u'(' + inner.text + u')', std::nullopt, inner.comparison};
        }
        case Token::Name:
            if (peek().kind == Token::Open)
                return call(token.text);
            return reference(token.text);
        default:
            throw SyntaxError();
        }
    }

    Operand call(const QString &name)
    {
        const QString upper = name.toUpper();
        const auto function = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                           [&](const FunctionName &function) {
                                               return upper == QStringView(function.russian) ||
                                                      upper == QLatin1StringView(function.english);
                                           });
        if (function == std::end(kFunctions))
            throw SyntaxError();
        expect(Token::Open);
        QList<Operand> arguments{comparison()};
        while (peek().kind == Token::Separator) {
            take();
            arguments.append(comparison());
        }
        expect(Token::Close);
        return {aggregate(QLatin1StringView(function->english), arguments), std::nullopt, false};
    }

    // ixion 0.17 counts blank and text cells as zeros in AVERAGE, and its MAX and MIN take no
    // ranges at all. So these three count the numbers themselves and MAX and MIN get the cells of
    // their ranges one by one, leaving out what is no number as a spreadsheet does. Cells past
    // the grid are always blank and are left out before ixion sees them.
    QString aggregate(QLatin1StringView function, const QList<Operand> &arguments) const
    {
        QStringList texts;
        QStringList cells;
        QStringList values;
        for (const Operand &argument : arguments) {
            texts << argument.text;
            if (!argument.area) {
                values << argument.text;
                continue;
            }
            const Area area = *argument.area;
            for (int row = area.firstRow; row <= std::min(area.lastRow, Worksheet::kRows - 1);
                 ++row) {
                for (int column = area.firstColumn;
                     column <= std::min(area.lastColumn, Worksheet::kColumns - 1); ++column)
                    cells << cellName(column, row);
            }
        }
        if (function == QLatin1StringView("SUM"))
            return QStringLiteral("SUM(%1)").arg(texts.join(u','));

        // COUNTA counts the cells that hold a number or a text, and ixion, like a spreadsheet,
        // puts any text above any number: the texts are the cells above kFarOff.
        QStringList texted;
        for (const QString &cell : cells)
            texted << QStringLiteral("(%1>%2)").arg(cell, kFarOff);
        const QString count =
            QStringLiteral("(COUNTA(%1)%2)")
                .arg(texts.join(u','), texted.isEmpty() ? QString() : u'-' + texted.join(u'-'));
        if (function == QLatin1StringView("AVERAGE"))
            return QStringLiteral("(SUM(%1)/%2)").arg(texts.join(u','), count);

        const QString farOff = function == QLatin1StringView("MAX") ? u'-' + kFarOff : kFarOff;
        QStringList terms = values;
        for (const QString &cell : cells) {
            terms << QStringLiteral("IF(COUNTA(%1)-(%1>%2),%1,%3)").arg(cell, kFarOff, farOff);
        }
        if (terms.isEmpty())
            return QStringLiteral("0");
        const QString extreme = QStringLiteral("%1(%2)").arg(function, terms.join(u','));
        // With no number among them a spreadsheet gives 0.
        return cells.isEmpty() ? extreme : QStringLiteral("IF(%1=0,0,%2)").arg(count, extreme);
    }

    Operand reference(const QString &name)
    {
        const auto [firstColumn, firstRow] = address(name);
        Area area{firstColumn, firstRow, firstColumn, firstRow};
        if (peek().kind == Token::Colon) {
            take();
            const Token last = take();
            if (last.kind != Token::Name)
                throw SyntaxError();
            const auto [column, row] = address(last.text);
            area = {std::min(area.firstColumn, column), std::min(area.firstRow, row),
                    std::max(area.firstColumn, column), std::max(area.firstRow, row)};
        }
        for (int row = area.firstRow; row <= std::min(area.lastRow, Worksheet::kRows - 1); ++row) {
            for (int column = area.firstColumn;
                 column <= std::min(area.lastColumn, Worksheet::kColumns - 1); ++column)
                m_precedents.append(QPoint(column, row));
        }
        return {areaText(area), area, false};
    }

    // A range is cut to the grid, past which every cell is blank, so that ixion never builds a
    // matrix of a whole sheet.
    static QString areaText(const Area &area)
    {
        const QString first = cellName(area.firstColumn, area.firstRow);
        if (area.firstColumn == area.lastColumn && area.firstRow == area.lastRow)
            return first;
        if (!inGrid(area.firstColumn, area.firstRow))
            return first;
        return first + u':' +
               cellName(std::min(area.lastColumn, Worksheet::kColumns - 1),
                        std::min(area.lastRow, Worksheet::kRows - 1));
    }

    static std::pair<int, int> address(const QString &name)
    {
        static const QRegularExpression pattern(QStringLiteral("^\\$?([A-Z]{1,3})\\$?([0-9]+)$"));
        QString latin = name.toUpper();
        for (QChar &c : latin) {
            const qsizetype lookAlike = QStringView(kCyrillicLookAlikes).indexOf(c);
            if (lookAlike >= 0)
                c = kLatinLetters[lookAlike];
        }
        const QRegularExpressionMatch match = pattern.match(latin);
        if (!match.hasMatch())
            throw SyntaxError();
        int column = 0;
        for (const QChar letter : match.capturedView(1))
            column = column * 26 + (letter.unicode() - u'A' + 1);
        bool ok = false;
        const int row = match.capturedView(2).toInt(&ok);
        if (!ok || column > kSheetColumns || row < 1 || row > kSheetRows)
            throw SyntaxError();
        return {column - 1, row - 1};
    }

    QList<Token> m_tokens;
    qsizetype m_next = 0;
    QList<QPoint> m_precedents;
};

struct Translation
{
    QString formula; // as ixion reads it, without "="; empty when it cannot be parsed
    bool comparison = false;
    QList<QPoint> precedents;
};

Translation translate(const QString &formula)
{
    const std::optional<QList<Token>> tokens = tokenize(formula);
    if (!tokens)
        return {};
    try {
        FormulaTranslator translator(*tokens);
        const Operand result = translator.formula();
        return {result.text, result.comparison, translator.precedents()};
    } catch (const SyntaxError &) {
        return {};
    }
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

    // ixion's sheet is as large as a spreadsheet's: making it takes a good part of the
    // program's start, so it is made when first needed, or by prepare().
    ixion::document &sheet()
    {
        if (!document) {
            document = std::make_unique<ixion::document>(ixion::formula_name_resolver_t::excel_a1);
            document->append_sheet("Лист1");
        }
        return *document;
    }

    const Cell *cellAt(int column, int row) const
    {
        return inGrid(column, row) ? &cells.at(indexOf(column, row)) : nullptr;
    }

    Shown formulaShown(int index, QHash<int, Shown> &known) const;
    void recalculate(int edited, QList<QPoint> &changed);

    // ixion's model context needs Boost headers the build does not have; its document keeps the
    // same dependency tracking (a formula cell registered, the cells that depend on an edit
    // found and sorted, just those calculated) behind a header without Boost.
    std::unique_ptr<ixion::document> document;
    QList<Cell> cells = QList<Cell>(Worksheet::kColumns * Worksheet::kRows);
};

Shown FormulaEngine::Private::formulaShown(int index, QHash<int, Shown> &known) const
{
    if (const auto found = known.constFind(index); found != known.constEnd())
        return *found;
    const Cell &cell = cells.at(index);
    const ixion::abs_address_t address(0, index / Worksheet::kColumns, index % Worksheet::kColumns);
    const ixion::formula_result result = document->get_cell_access(address).get_formula_result();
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
    sheet().calculate(0);
    // ixion has calculated only the cells that depend on the edit; reading back every formula
    // is cheap next to that, and finds which of them now show something else.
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
            changed.append(QPoint(index % Worksheet::kColumns, index / Worksheet::kColumns));
    }
}

FormulaEngine::FormulaEngine() : m_impl(std::make_unique<Private>()) {}

FormulaEngine::~FormulaEngine() = default;

void FormulaEngine::prepare()
{
    m_impl->sheet();
}

QList<QPoint> FormulaEngine::setTyped(int column, int row, const QString &typed)
{
    if (!inGrid(column, row))
        return {};
    const int index = indexOf(column, row);
    Private::Cell &cell = m_impl->cells[index];
    cell = {typed, {}, typed.startsWith(u'='), false, {}};
    const ixion::abs_address_t address(0, row, column);
    ixion::document &document = m_impl->sheet();
    if (cell.formula) {
        const Translation translation = translate(typed.mid(1));
        cell.comparison = translation.comparison;
        cell.precedents = translation.precedents;
        document.set_formula_cell(address, translation.formula.isEmpty()
                                               ? std::string(kUnparsedFormula)
                                               : translation.formula.toStdString());
    } else if (typed.isEmpty()) {
        document.empty_cell(address);
    } else if (const std::optional<double> value = typedNumber(typed)) {
        document.set_numeric_cell(address, *value);
        cell.shown = {numberText(*value), value};
    } else {
        document.set_string_cell(address, typed.toStdString());
        cell.shown = {typed, std::nullopt};
    }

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
        const QString first = cellName(firstColumn, firstRow);
        const QString last = cellName(lastColumn, lastRow);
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
