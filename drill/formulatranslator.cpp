#include "formulatranslator.h"

#include <QRegularExpression>

#include <QStringList>
#include <cmath>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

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

// Far above any number a student types: a cell that is no number stands at it, or at minus it, in
// MAX and MIN.
const QString kFarOff = QStringLiteral("100000000000000000000");

// The largest reference ixion resolves.
constexpr int kSheetColumns = 16384;
constexpr int kSheetRows = 1048576;

struct Token
{
    enum Kind { Number, String, Name, Operator, Open, Close, Separator, Colon, End };
    Kind kind = End;
    QString text;
    qsizetype at = 0;
};

// Where the text stops being a formula.
struct SyntaxError
{
    qsizetype at;
};

QList<Token> tokenize(const QString &formula)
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
            tokens.append(
                {Token::Number, formula.mid(start, at - start).replace(u',', u'.'), start});
        } else if (c == u'"') {
            // Text in quotes goes to ixion untouched. ixion has no doubled quote inside text, so
            // "a""b" reads as two texts in a row and fails as a spreadsheet would fail it.
            at = formula.indexOf(u'"', start + 1);
            if (at < 0)
                throw SyntaxError{start};
            ++at;
            tokens.append({Token::String, formula.mid(start, at - start), start});
        } else if (c.isLetter() || c == u'$' || c == u'_') {
            while (at < size && isNamePart(at))
                ++at;
            tokens.append({Token::Name, formula.mid(start, at - start), start});
        } else if (c == u'(' || c == u')' || c == u';' || c == u',' || c == u':') {
            ++at;
            const Token::Kind kind = c == u'('   ? Token::Open
                                     : c == u')' ? Token::Close
                                     : c == u':' ? Token::Colon
                                                 : Token::Separator;
            tokens.append({kind, QString(c), start});
        } else {
            const QStringView rest = QStringView(formula).sliced(at);
            const auto op = std::find_if(operators.cbegin(), operators.cend(),
                                         [&](const QString &op) { return rest.startsWith(op); });
            if (op == operators.cend())
                throw SyntaxError{start};
            at += op->size();
            tokens.append({Token::Operator, *op, start});
        }
    }
    tokens.append(Token{Token::End, QString(), size});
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

// One formula read by recursive descent, one function a level of precedence, from comparison
// down to a single operand.
class Parser
{
public:
    Parser(QList<Token> tokens, int columns, int rows)
        : m_tokens(std::move(tokens)), m_columns(columns), m_rows(rows)
    {}

    Operand formula()
    {
        Operand result = comparison();
        if (peek().kind != Token::End)
            throw SyntaxError{peek().at};
        return result;
    }

    QList<QPoint> precedents() const { return m_precedents; }

private:
    const Token &peek() const { return m_tokens.at(m_next); }

    Token take()
    {
        if (peek().kind == Token::End)
            throw SyntaxError{peek().at};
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
        if (peek().kind != kind)
            throw SyntaxError{peek().at};
        take();
    }

    using Level = Operand (Parser::*)();
    enum class Operation { Plain, Arithmetic, Comparison };

    // ixion 0.17 reads a text cell as 0 under "*", "/", "^", "%" and a minus sign, where a
    // spreadsheet gives #ЗНАЧ!; its "+" does fail on text, so a cell goes to those as "(A1+0)".
    static QString numeric(const Operand &operand)
    {
        return operand.area ? QStringLiteral("(%1+0)").arg(operand.text) : operand.text;
    }

    // Every operation goes to ixion in brackets, so that ixion cannot order them otherwise than
    // a spreadsheet does (ixion's 2^3^2 is 512, a spreadsheet's is 64, and its 8/2/2 is 8). A
    // chain that ixion too takes left to right (a sum, a concatenation) goes in one pair of
    // brackets: a sum of thousands of terms stays flat rather than nested thousands deep.
    Operand binary(const QStringList &operators, Level next, Operation operation = Operation::Plain,
                   bool chained = true)
    {
        Operand left = (this->*next)();
        const bool arithmetic = operation == Operation::Arithmetic;
        QString op;
        if (chained && takeOperator(operators, &op)) {
            QString chain = u'(' + (arithmetic ? numeric(left) : left.text);
            do {
                const Operand right = (this->*next)();
                chain += op + (arithmetic ? numeric(right) : right.text);
            } while (takeOperator(operators, &op));
            return {chain + u')', std::nullopt, operation == Operation::Comparison};
        }
        // Each operation is a level of brackets more around the ones before.
        for (int levels = 1; peek().kind == Token::Operator && operators.contains(peek().text);
             ++levels) {
            if (levels > kMaxDepth)
                throw SyntaxError{peek().at};
            op = take().text;
            const Operand right = (this->*next)();
            left = {u'(' + (arithmetic ? numeric(left) : left.text) + op +
                        (arithmetic ? numeric(right) : right.text) + u')',
                    std::nullopt, operation == Operation::Comparison};
        }
        return left;
    }

    // A level of brackets, a call or a sign: deeper than a spreadsheet allows is no formula,
    // and the parser, which goes a level down for each, never runs out of stack.
    class Deeper
    {
    public:
        Deeper(Parser &parser, qsizetype at) : m_parser(parser)
        {
            if (++m_parser.m_depth > kMaxDepth)
                throw SyntaxError{at};
        }
        ~Deeper() { --m_parser.m_depth; }
        Deeper(const Deeper &) = delete;
        Deeper &operator=(const Deeper &) = delete;

    private:
        Parser &m_parser;
    };

    Operand comparison()
    {
        static const QStringList operators = {QStringLiteral("="),  QStringLiteral("<>"),
                                              QStringLiteral("<"),  QStringLiteral(">"),
                                              QStringLiteral("<="), QStringLiteral(">=")};
        return binary(operators, &Parser::concatenation, Operation::Comparison, false);
    }

    Operand concatenation() { return binary({QStringLiteral("&")}, &Parser::sum); }

    Operand sum() { return binary({QStringLiteral("+"), QStringLiteral("-")}, &Parser::product); }

    Operand product()
    {
        return binary({QStringLiteral("*"), QStringLiteral("/")}, &Parser::power,
                      Operation::Arithmetic, false);
    }

    Operand power()
    {
        return binary({QStringLiteral("^")}, &Parser::signedOperand, Operation::Arithmetic, false);
    }

    Operand signedOperand()
    {
        QString sign;
        const qsizetype at = peek().at;
        if (takeOperator({QStringLiteral("-"), QStringLiteral("+")}, &sign)) {
            const Deeper deeper(*this, at);
            Operand operand = signedOperand();
            if (sign == u'-')
                operand = {QStringLiteral("(-%1)").arg(numeric(operand)), std::nullopt, false};
            return operand;
        }
        Operand operand = primary();
        QString percent;
        while (takeOperator({QStringLiteral("%")}, &percent))
            operand = {QStringLiteral("(%1/100)").arg(numeric(operand)), std::nullopt, false};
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
            const Deeper deeper(*this, token.at);
            Operand inner = comparison();
            expect(Token::Close);
            return {u'(' + inner.text + u')', std::nullopt, inner.comparison};
        }
        case Token::Name:
            if (peek().kind == Token::Open)
                return call(token);
            return reference(token);
        default:
            throw SyntaxError{token.at};
        }
    }

    Operand call(const Token &name)
    {
        const QString upper = name.text.toUpper();
        const auto function = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                           [&](const FunctionName &function) {
                                               return upper == QStringView(function.russian) ||
                                                      upper == QLatin1StringView(function.english);
                                           });
        if (function == std::end(kFunctions))
            throw SyntaxError{name.at};
        const Deeper deeper(*this, name.at);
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
            if (!argument.area) {
                texts << typedIn(argument.text);
                values << texts.last();
                continue;
            }
            texts << argument.text;
            forEachCell(*argument.area, [&](int column, int row) {
                cells << FormulaTranslator::cellName(column, row);
            });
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

    // A number typed as text straight into the list of arguments ("5", " 1,5 ") counts as that
    // number, as in Excel; any other text there makes the function's result #ЗНАЧ!, which ixion
    // would otherwise leave out or count as zero.
    static QString typedIn(const QString &argument)
    {
        if (argument.size() < 2 || !argument.startsWith(u'"') || !argument.endsWith(u'"'))
            return argument;
        static const QRegularExpression number(
            QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
        QString inner = argument.sliced(1, argument.size() - 2).trimmed();
        if (!number.match(inner).hasMatch())
            return QStringLiteral("(%1+0)").arg(argument);
        inner.replace(u',', u'.');
        if (!std::isfinite(inner.toDouble())) // past the largest number
            return QStringLiteral("(%1+0)").arg(argument);
        // As ixion reads a number: digits on both sides of the point, no plus sign.
        if (inner.startsWith(u'+'))
            inner.remove(0, 1);
        if (inner.endsWith(u'.'))
            inner.append(u'0');
        const qsizetype point = inner.indexOf(u'.');
        if (point == 0 || (point == 1 && inner.startsWith(u'-')))
            inner.insert(point, u'0');
        return QStringLiteral("(%1)").arg(inner);
    }

    // The cells of an area that lie in the grid, row by row.
    template <typename Visit> void forEachCell(const Area &area, Visit visit) const
    {
        for (int row = area.firstRow; row <= std::min(area.lastRow, m_rows - 1); ++row) {
            for (int column = area.firstColumn; column <= std::min(area.lastColumn, m_columns - 1);
                 ++column)
                visit(column, row);
        }
    }

    Operand reference(const Token &name)
    {
        const auto [firstColumn, firstRow] = address(name);
        Area area{firstColumn, firstRow, firstColumn, firstRow};
        if (peek().kind == Token::Colon) {
            take();
            if (peek().kind != Token::Name)
                throw SyntaxError{peek().at};
            const auto [column, row] = address(take());
            area = {std::min(area.firstColumn, column), std::min(area.firstRow, row),
                    std::max(area.firstColumn, column), std::max(area.firstRow, row)};
        }
        forEachCell(area, [this](int column, int row) { m_precedents.append({column, row}); });
        return {areaText(area), area, false};
    }

    // A range is cut to the grid, past which every cell is blank, so that ixion never builds a
    // matrix of a whole sheet.
    QString areaText(const Area &area) const
    {
        const QString first = FormulaTranslator::cellName(area.firstColumn, area.firstRow);
        if (area.firstColumn == area.lastColumn && area.firstRow == area.lastRow)
            return first;
        if (area.firstColumn >= m_columns || area.firstRow >= m_rows)
            return first;
        return first + u':' +
               FormulaTranslator::cellName(std::min(area.lastColumn, m_columns - 1),
                                           std::min(area.lastRow, m_rows - 1));
    }

    static std::pair<int, int> address(const Token &name)
    {
        static const QRegularExpression pattern(QStringLiteral("^\\$?([A-Z]{1,3})\\$?([0-9]+)$"));
        QString latin = name.text.toUpper();
        for (QChar &c : latin) {
            const qsizetype lookAlike = QStringView(kCyrillicLookAlikes).indexOf(c);
            if (lookAlike >= 0)
                c = kLatinLetters[lookAlike];
        }
        const QRegularExpressionMatch match = pattern.match(latin);
        if (!match.hasMatch())
            throw SyntaxError{name.at};
        int column = 0;
        for (const QChar letter : match.capturedView(1))
            column = column * 26 + (letter.unicode() - u'A' + 1);
        bool ok = false;
        const int row = match.capturedView(2).toInt(&ok);
        if (!ok || column > kSheetColumns || row < 1 || row > kSheetRows)
            throw SyntaxError{name.at};
        return {column - 1, row - 1};
    }

    QList<Token> m_tokens;
    qsizetype m_next = 0;
    // Levels of brackets, calls and signs a formula may hold, as many as a spreadsheet allows
    // functions nested in one another.
    static constexpr int kMaxDepth = 64;

    QList<QPoint> m_precedents;
    int m_columns;
    int m_rows;
    int m_depth = 0;
};

} // namespace

FormulaTranslator::FormulaTranslator(int columns, int rows) : m_columns(columns), m_rows(rows) {}

QString FormulaTranslator::cellName(int column, int row)
{
    QString letters;
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar(u'A' + (rest - 1) % 26));
    return letters + QString::number(row + 1);
}

FormulaTranslation FormulaTranslator::translate(const QString &formula) const
{
    try {
        Parser parser(tokenize(formula), m_columns, m_rows);
        const Operand result = parser.formula();
        return {result.text, result.comparison, parser.precedents()};
    } catch (const SyntaxError &error) {
        FormulaTranslation failed;
        failed.errorAt = error.at;
        return failed;
    }
}
