/*
 * Checks a student's workbook against a lab's steps and words what is wrong in Russian.
 * LabChecker::check takes the steps in order: it writes the step's number into the book if there
 * is one to set, runs failures() for the step's checks, puts a plain number back and turns the
 * messages into one StepResult. failures() reads the book only and returns a message for each
 * fault, while cells whose value is stale go to a separate list for the teacher. The book is
 * shared by the steps, so the order of writing, checking and putting back matters.
 */
#include "labchecker.h"

#include "workbook.h"

#include <QRegularExpression>

#include <cmath>

namespace {

struct FunctionName
{
    const char16_t *russian;
    const char *english;
};

// The functions the labs use, in the names a Russian spreadsheet shows and files store.
constexpr FunctionName kFunctions[] = {
    {u"СУММ", "SUM"},
    {u"СРЗНАЧ", "AVERAGE"},
    {u"МИН", "MIN"},
    {u"МАКС", "MAX"},
    {u"СЧЁТ", "COUNT"},
    {u"СЧЁТЗ", "COUNTA"},
    {u"ЕСЛИ", "IF"},
    {u"И", "AND"},
    {u"ИЛИ", "OR"},
    {u"НЕ", "NOT"},
    {u"ОКРУГЛ", "ROUND"},
    {u"СЧЁТЕСЛИ", "COUNTIF"},
    {u"СУММЕСЛИ", "SUMIF"},
    {u"ВПР", "VLOOKUP"},
    {u"ГПР", "HLOOKUP"},
    {u"АПЛ", "SLN"},
    {u"ПРОИЗВЕД", "PRODUCT"},
    {u"ЕСЛИОШИБКА", "IFERROR"},
    {u"СЕГОДНЯ", "TODAY"},
    {u"ГОД", "YEAR"},
    {u"ПРОМЕЖУТОЧНЫЕ.ИТОГИ", "SUBTOTAL"},
    {u"СЧИТАТЬПУСТОТЫ", "COUNTBLANK"},
    {u"ОКРУГЛВВЕРХ", "ROUNDUP"},
    {u"ПМТ", "PMT"},
};

QString numberText(double value)
{
    // Ten decimals are written and the idle zeros cut, so 843.2 goes from 843.2000000000 to 843,2
    // and 145 loses its point as well.
    QString text = QString::number(value, 'f', 10);
    if (text.contains(u'.')) {
        // Zeros are cut only behind a point, or 100 would shrink to 1.
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text.replace(u'.', u',');
}

QString quoted(const QString &text)
{
    return QStringLiteral("«%1»").arg(text);
}

// Gives the second half of a message, which follows what was expected: "ожидалось 68, в ячейке
// 70".
QString shown(const Workbook::Cell &cell)
{
    switch (cell.kind) {
    case Workbook::Cell::Kind::Empty:
        return QStringLiteral("ячейка пуста");
    case Workbook::Cell::Kind::Number:
        return QStringLiteral("в ячейке %1").arg(numberText(cell.number));
    case Workbook::Cell::Kind::Text:
        return QStringLiteral("в ячейке текст %1").arg(quoted(cell.text));
    case Workbook::Cell::Kind::Error:
        return QStringLiteral("в ячейке ошибка %1").arg(cell.text);
    }
    return QString();
}

// One cell named in a formula. Row and column count from zero as in SheetRange, and the two flags
// tell which of them has a "$" before it.
struct Reference
{
    QString sheet;
    int row;
    int column;
    bool absoluteRow;
    bool absoluteColumn;
};

// The cell references a formula holds, with their sheets (its own sheet when none is written).
QList<Reference> references(const QString &formula, const QString &ownSheet)
{
    // The groups are the sheet, quoted or bare, then "$", letters, "$" and digits. The lookahead
    // drops a match followed by a bracket, so the function LOG10( is not taken for a cell. A range
    // such as D2:D9 gives its two corners and nothing for the cells between.
    static const QRegularExpression pattern(
        QStringLiteral(
            "(?:('(?:[^']|'')+'|[^\\s!(),;*/+\\-^&=<>:'\"]+)!)?(\\$?)([A-Z]{1,3})(\\$?)([0-9]{1,7})"
            "(?![\\w(])"),
        QRegularExpression::UseUnicodePropertiesOption);
    QList<Reference> found;
    // Texts in quotes are no references.
    QString plain = formula;
    static const QRegularExpression texts(QStringLiteral("\"[^\"]*\""));
    // IF(A1="B2",1,0) becomes IF(A1="",1,0), so only A1 is found.
    plain.replace(texts, QStringLiteral("\"\""));
    for (auto it = pattern.globalMatch(plain); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A match may start inside a longer name: MYRATE10 would give the cell ATE10, but the
        // letter R before it shows that it is none.
        if (m.capturedStart() > 0 && (plain.at(m.capturedStart() - 1).isLetterOrNumber() ||
                                      plain.at(m.capturedStart() - 1) == u'_'))
            continue;
        // SheetRange::parse also applies the sheet's limits, so a name such as ZZZ1, past the last
        // column, is dropped.
        const std::optional<SheetRange> cell =
            SheetRange::parse(m.captured(2) + m.captured(3) + m.captured(4) + m.captured(5));
        if (!cell)
            continue;
        QString sheet = m.captured(1);
        // An apostrophe inside a quoted sheet name is written twice, so 'А''Б' is the sheet А'Б.
        if (sheet.startsWith(u'\''))
            sheet =
                sheet.mid(1, sheet.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        found.append({sheet.isEmpty() ? ownSheet : sheet, cell->firstRow, cell->firstColumn,
                      cell->absoluteRow, cell->absoluteColumn});
    }
    return found;
}

bool sameSheet(const QString &a, const QString &b)
{
    // Spreadsheets do not tell sheet names apart by case, so the comparison does not either.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A name as a whole word of a formula, not part of a longer one nor a sheet's name.
QRegularExpression wordPattern(const QString &word)
{
    // The name is escaped because it may hold a dot, which must match only itself. "Курс" is found
    // in C2*Курс but not in КурсЕвро, Курс!A1 or Курс(1).
    return QRegularExpression(
        QStringLiteral("(?<![\\w.])%1(?![\\w.(!])").arg(QRegularExpression::escape(word)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

QString LabChecker::englishFunction(const QString &name)
{
    // Ё is often typed as Е: СЧЕТ becomes СЧЁТ here and is found. A name with a true Е, such as
    // ЕСЛИ, is spoilt by the replacement, so the loop also compares the name as it was typed.
    const QString upper = name.toUpper().replace(u'Е', u'Ё');
    for (const FunctionName &f : kFunctions) {
        if (QString::fromUtf16(f.russian) == upper ||
            QString::fromUtf16(f.russian) == name.toUpper())
            return QString::fromLatin1(f.english);
    }
    // A name the table lacks is returned in upper case, which also lets English names through:
    // "sum" gives SUM.
    return name.toUpper();
}

// Works in two passes, first the function names, then the separators, so SUM(A1:B2,1.5) becomes
// =СУММ(A1:B2;1,5).
QString LabChecker::russianFormula(const QString &formula)
{
    QString out = u'=' + formula;
    // The prefix _xlfn. lies within the match but outside the group, so it disappears from the
    // shown formula. The bracket is matched too and has to be written again below.
    static const QRegularExpression call(
        QStringLiteral("(?<![\\w.])(?:_xlfn\\.)?([A-Z][A-Z0-9.]*)\\("),
        QRegularExpression::UseUnicodePropertiesOption);
    QString result;
    qsizetype done = 0;
    for (auto it = call.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies what stands between the previous call and this one; done is where the copied part
        // of the formula ends.
        result += QStringView(out).mid(done, m.capturedStart() - done);
        QString name = m.captured(1);
        for (const FunctionName &f : kFunctions) {
            // A function that the table lacks keeps its English name.
            if (name == QLatin1StringView(f.english))
                name = QString::fromUtf16(f.russian);
        }
        result += name + u'(';
        done = m.capturedEnd();
    }
    result += QStringView(out).mid(done);
    // Arguments are parted by ";" outside texts, the decimal point is a comma.
    bool inText = false;
    // One pass does both replacements, and this matters: a point turned into a comma is already
    // behind k and cannot become ";" in turn. A doubled quote inside a text flips inText twice and
    // so leaves it as it was. The point in ПРОМЕЖУТОЧНЫЕ.ИТОГИ stays, as it has no digits around
    // it.
    for (qsizetype k = 0; k < result.size(); ++k) {
        const QChar c = result.at(k);
        if (c == u'"')
            inText = !inText;
        else if (!inText && c == u',')
            result[k] = u';';
        else if (!inText && c == u'.' && k > 0 && result.at(k - 1).isDigit() &&
                 k + 1 < result.size() && result.at(k + 1).isDigit())
            result[k] = u',';
    }
    return result;
}

// Returns one message for each fault, and an empty list when the check holds. The kinds Sheet,
// Order and Defined look at the whole book and return early, because their range is not filled in;
// the others go through the cells of the range. Cells whose value cannot be judged are added to
// unchecked, which must point to a list.
QStringList LabChecker::failures(const LabCheck &check, const LabStep &step, const Workbook &book,
                                 QStringList *unchecked) const
{
    QStringList found;
    if (check.kind == LabCheck::Kind::Sheet) {
        if (book.sheetIndex(check.word) < 0) {
            QStringList names;
            for (const QString &name : book.sheetNames())
                names << quoted(name);
            found << QStringLiteral("нет листа %1; листы книги: %2")
                         .arg(quoted(check.word), names.join(QStringLiteral(", ")));
        }
        return found;
    }
    if (check.kind == LabCheck::Kind::Order) {
        QStringList present;
        // The tab position of the last listed sheet that was found; -1 lets the first one stand
        // anywhere.
        int last = -1;
        for (const QString &name : check.sheets) {
            const int at = book.sheetIndex(name);
            // A missing sheet is passed over, so this check judges only the order of those
            // present; a sheet check is what demands that one exists.
            if (at < 0)
                continue;
            present << quoted(name);
            // With the tabs Прайс, Параметры and the order Параметры; Прайс the positions are 1
            // and then 0, which fails. One message shows both orders in full, so the search stops
            // at the first sheet out of place.
            if (at < last) {
                QStringList tabs;
                for (const QString &tab : book.sheetNames())
                    tabs << quoted(tab);
                found << QStringLiteral("листы идут в порядке %1, а нужно %2")
                             .arg(tabs.join(QStringLiteral(", ")), [&] {
                                 QStringList wanted;
                                 for (const QString &n : check.sheets)
                                     wanted << quoted(n);
                                 return wanted.join(QStringLiteral(", "));
                             }());
                return found;
            }
            last = at;
        }
        return found;
    }
    if (check.kind == LabCheck::Kind::Defined) {
        for (const Workbook::Name &name : book.names()) {
            if (name.name.compare(check.word, Qt::CaseInsensitive) != 0)
                continue;
            // A name may refer to something other than cells; then nothing is parsed and the
            // message shows the text as the book holds it. Of a range only the sheet and the first
            // corner are compared, and "$" marks do not count.
            const std::optional<SheetRange> target = SheetRange::parse(name.refersTo);
            if (target && sameSheet(target->sheet, check.reference.sheet) &&
                target->firstRow == check.reference.firstRow &&
                target->firstColumn == check.reference.firstColumn)
                return found;
            found << QStringLiteral("имя %1 указывает на %2, а нужно на %3")
                         .arg(quoted(check.word), name.refersTo, check.reference.text());
            return found;
        }
        found << QStringLiteral("в книге нет имени %1").arg(quoted(check.word));
        return found;
    }
    // The remaining kinds read cells, and without the sheet one message replaces a message for
    // each cell.
    const int sheet = book.sheetIndex(check.range.sheet);
    if (sheet < 0) {
        found << QStringLiteral("нет листа %1").arg(quoted(check.range.sheet));
        return found;
    }
    // Patterns are built once a check, not once a cell: compiling one costs more than matching.
    const QRegularExpression call(QStringLiteral("(?<![\\w.])(?:%1|%2)\\(")
                                      .arg(QRegularExpression::escape(englishFunction(check.word)),
                                           QRegularExpression::escape(check.word)),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::UseUnicodePropertiesOption);
    // A formula such as C2*Курс reaches the target cell through a name, which references() does
    // not see. The names that point to the target are gathered here once for all cells.
    QList<QRegularExpression> namesOfTarget;
    if (check.kind == LabCheck::Kind::Absolute) {
        for (const Workbook::Name &name : book.names()) {
            const std::optional<SheetRange> to = SheetRange::parse(name.refersTo);
            if (to && sameSheet(to->sheet, check.reference.sheet) &&
                to->firstRow == check.reference.firstRow &&
                to->firstColumn == check.reference.firstColumn)
                namesOfTarget << wordPattern(name.name);
        }
    }
    const QString ownSheet = book.sheetNames().at(sheet);
    // Counts the cells row by row, the order in which the numbers or texts are listed: for B2:C3
    // that is B2, C2, B3, C3. It moves on in the loop's head, so a break out of the switch does
    // not upset it.
    int index = 0;
    for (int row = check.range.firstRow; row <= check.range.lastRow; ++row) {
        for (int column = check.range.firstColumn; column <= check.range.lastColumn;
             ++column, ++index) {
            const Workbook::Cell cell = book.cell(sheet, row, column);
            const QString where = check.range.sheet + u'!' + SheetRange::cellName(row, column);
            switch (check.kind) {
            case LabCheck::Kind::Value: {
                const double expected =
                    check.numbers.size() == 1 ? check.numbers.first() : check.numbers.at(index);
                // A stale value says nothing about the student's work, so the cell is noted and
                // not counted as a fault. A difference equal to the tolerance still passes.
                if (cell.stale) {
                    *unchecked << where;
                } else if (cell.kind != Workbook::Cell::Kind::Number ||
                           std::abs(cell.number - expected) > step.tolerance) {
                    found << QStringLiteral("%1: ожидалось %2, %3")
                                 .arg(where, numberText(expected), shown(cell));
                }
                break;
            }
            case LabCheck::Kind::Text: {
                const QString expected =
                    check.texts.size() == 1 ? check.texts.first() : check.texts.at(index);
                // The expected text was trimmed when the description was read, so only the cell's
                // text is trimmed here.
                if (cell.stale)
                    *unchecked << where;
                else if (cell.kind != Workbook::Cell::Kind::Text ||
                         cell.text.trimmed().compare(expected, Qt::CaseInsensitive) != 0)
                    found << QStringLiteral("%1: ожидался текст %2, %3")
                                 .arg(where, quoted(expected), shown(cell));
                break;
            }
            case LabCheck::Kind::Formula:
                if (!cell.isFormula())
                    found << (cell.kind == Workbook::Cell::Kind::Empty
                                  ? QStringLiteral("%1: ячейка пуста, а нужна формула").arg(where)
                                  : QStringLiteral("%1: число введено вручную вместо формулы")
                                        .arg(where));
                break;
            case LabCheck::Kind::Function: {
                if (!cell.isFormula()) {
                    found << QStringLiteral("%1: нет формулы с функцией %2").arg(where, check.word);
                    break;
                }
                // The call pattern refuses a dot before the function's name, so _xlfn.IFERROR(
                // would not be found with its prefix on.
                static const QRegularExpression prefix(
                    QStringLiteral("_xlfn\\.|com\\.microsoft\\."));
                QString formula = cell.formula;
                formula.remove(prefix);
                // The function may stand anywhere in the formula, nested calls included, under its
                // Russian or its English name.
                if (!call.match(formula).hasMatch())
                    found << QStringLiteral("%1: в формуле %2 нет функции %3")
                                 .arg(where, russianFormula(cell.formula), check.word);
                break;
            }
            case LabCheck::Kind::Absolute: {
                if (!cell.isFormula()) {
                    found << (cell.kind == Workbook::Cell::Kind::Empty
                                  ? QStringLiteral("%1: ячейка пуста, а нужна формула").arg(where)
                                  : QStringLiteral("%1: число введено вручную вместо формулы")
                                        .arg(where));
                    break;
                }
                const SheetRange &target = check.reference;
                // One reference with the right marks is enough, even beside one without them.
                // unmarked only chooses between the two messages.
                bool right = false;
                bool unmarked = false;
                for (const Reference &r : references(cell.formula, ownSheet)) {
                    // A reference written without a sheet has come back with the formula's own
                    // sheet, so it can be compared like the rest.
                    if (!sameSheet(r.sheet, target.sheet) || r.row != target.firstRow ||
                        r.column != target.firstColumn)
                        continue;
                    // Only the marks that the target has are demanded. For $B$1 a reference B$1
                    // falls short, while for B$1 both B$1 and $B$1 pass.
                    if ((!target.absoluteRow || r.absoluteRow) &&
                        (!target.absoluteColumn || r.absoluteColumn))
                        right = true;
                    else
                        unmarked = true;
                }
                // A defined name for the cell is as fixed as "$" marks.
                for (const QRegularExpression &name : namesOfTarget) {
                    if (name.match(cell.formula).hasMatch())
                        right = true;
                }
                if (right)
                    break;
                // The message shows the reference without marks beside the one needed, such as
                // Параметры!B1 and Параметры!$B$1.
                SheetRange plainTarget = target;
                plainTarget.absoluteRow = plainTarget.absoluteColumn = false;
                found << (unmarked ? QStringLiteral("%1: в формуле %2 ссылка %3 без знака $ — при "
                                                    "копировании она сдвинется; нужна %4")
                                         .arg(where, russianFormula(cell.formula),
                                              plainTarget.text(), target.text())
                                   : QStringLiteral("%1: формула %2 не ссылается на %3")
                                         .arg(where, russianFormula(cell.formula), target.text()));
                break;
            }
            case LabCheck::Kind::Format: {
                const NumberFormat format = NumberFormat::classify(cell.numberFormat);
                // Serves the message only; the comparison below uses the check itself, where a
                // negative decimals means that any number of them will do.
                NumberFormat wanted;
                wanted.kind = check.format;
                wanted.decimals = std::max(check.decimals, 0);
                wanted.grouping = check.grouping;
                // Grouping is required when asked for, but a format that groups digits unasked
                // still passes.
                if (format.kind != check.format ||
                    (check.decimals >= 0 && format.decimals != check.decimals) ||
                    (check.grouping && !format.grouping)) {
                    QString wantedText = wanted.describe();
                    // With no number of decimals asked for, the text is cut before its first " с "
                    // so that the message does not demand one. The cut may take the words on
                    // grouping with it, so they are added again.
                    if (check.decimals < 0 && check.format != NumberFormat::Kind::Date)
                        wantedText =
                            wantedText.section(QStringLiteral(" с "), 0, 0) +
                            (check.grouping ? QStringLiteral(" с разделителем групп разрядов")
                                            : QString());
                    found << QStringLiteral("%1: формат «%2» (%3), а нужен %4")
                                 .arg(where,
                                      cell.numberFormat.isEmpty() ? QStringLiteral("Общий")
                                                                  : cell.numberFormat,
                                      format.describe(), wantedText);
                }
                break;
            }
            // Sheet, Order and Defined have returned before the loop.
            default:
                break;
            }
        }
    }
    return found;
}

// Gives exactly one result for each step, in the order of the lab. The book is not const because a
// step may set a cell for the time of its checks.
QList<StepResult> LabChecker::check(Workbook &book) const
{
    QList<StepResult> results;
    for (const LabStep &step : m_lab.steps) {
        StepResult result;
        result.name = step.name;
        result.hint = step.hint;
        // Only a step without checks goes straight to the teacher; one that has both is judged by
        // its checks.
        if (!step.teacher.isEmpty() && step.checks.isEmpty()) {
            result.status = StepResult::Status::Teacher;
            result.found = step.teacher;
            results.append(result);
            continue;
        }
        std::optional<Workbook::Cell> saved;
        int setSheet = -1;
        QStringList found;
        if (step.setCell) {
            setSheet = book.sheetIndex(step.setCell->sheet);
            if (setSheet < 0) {
                found << QStringLiteral("нет листа %1").arg(quoted(step.setCell->sheet));
            } else {
                // The cell has to be read before it is overwritten, or there would be nothing to
                // put back.
                saved = book.cell(setSheet, step.setCell->firstRow, step.setCell->firstColumn);
                book.setNumber(setSheet, step.setCell->firstRow, step.setCell->firstColumn,
                               step.setValue);
            }
        }
        int unseen = 0;
        QStringList unchecked;
        // If the sheet of the cell to set is missing, the checks are skipped: they would judge
        // values worked out from another number.
        if (found.isEmpty()) {
            for (const LabCheck &check : step.checks) {
                // A book whose formats are not known cannot fail a format check, so such checks
                // are only counted.
                if (check.kind == LabCheck::Kind::Format && !book.knowsFormats())
                    ++unseen;
                else
                    found << failures(check, step, book, &unchecked);
            }
        }
        // The student's number goes back before the next step, which reads the same book.
        if (saved && saved->kind == Workbook::Cell::Kind::Number && !saved->isFormula())
            book.setNumber(setSheet, step.setCell->firstRow, step.setCell->firstColumn,
                           saved->number);
        if (found.isEmpty() && !unchecked.isEmpty()) {
            // The formula engine lacks a function these cells use: their values are the
            // teacher's to see.
            result.status = StepResult::Status::Teacher;
            // At most three cells are named: with five unchecked the message lists the first three
            // and ends with " …".
            result.found = QStringLiteral("программа проверки не умеет вычислять функции в "
                                          "формулах ячеек %1")
                               .arg(unchecked.mid(0, 3).join(QStringLiteral(", ")) +
                                    (unchecked.size() > 3 ? QStringLiteral(" …") : QString()));
        } else if (found.isEmpty() && unseen > 0 && unseen == step.checks.size()) {
            // Reached only if each check of the step was a format that could not be read. If
            // others ran and found nothing, the status stays Passed.
            result.status = StepResult::Status::Teacher;
            result.found = QStringLiteral("форматы чисел в файле .ods программа не читает: "
                                          "проверьте их в книге или сохраните её как .xlsx");
        } else if (!found.isEmpty()) {
            result.status = StepResult::Status::Failed;
            // The student sees the first fault and a count of the rest: three messages give the
            // first one and "(и ещё 2)".
            result.found = found.first();
            if (found.size() > 1)
                result.found += QStringLiteral(" (и ещё %1)").arg(found.size() - 1);
        }
        results.append(result);
    }
    return results;
}
