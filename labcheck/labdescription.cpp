/*
 * Turns a lab's description from INI-like text into a LabDescription, and cell ranges from text
 * into numbers and back. LabDescription::load opens the file and hands its bytes to
 * LabDescription::parse, which goes through the lines once: the [lab] keys come first, then each
 * key goes to the step added last. Ranges pass through SheetRange::parse, which leaves rows and
 * columns counted from zero with the first corner never past the last. The first mistake ends the
 * reading, and the caller gets a message in *error and no description.
 */
#include "labdescription.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The size of an .xlsx sheet, whose last cell is XFD1048576. Indexes count from zero, so they must
// stay below these.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// Cyrillic letters that look like Latin ones, typed in a cell's name by mistake.
QString latinLetters(QString text)
{
    // The two strings pair up by position, so a letter added to one needs its partner at the same
    // place in the other.
    static const QString cyrillic = QStringLiteral("АВСЕНКМОРТХаевскмортх");
    static const QString latin = QStringLiteral("ABCEHKMOPTXAEBCKMOPTX");
    for (qsizetype k = 0; k < cyrillic.size(); ++k)
        text.replace(cyrillic.at(k), latin.at(k));
    return text;
}

std::optional<double> parseNumber(QString text)
{
    // Numbers are taken as Russian texts write them, with a decimal comma and plain or no-break
    // spaces between groups: "1 234,5" is read as 1234.5.
    text.remove(u' ');
    text.remove(QChar(0x00a0));
    text.replace(u',', u'.');
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Digits can fit the pattern and still be too large for a double; ok is false then.
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The first word of a value, a range that may quote its sheet's name, and the rest.
std::pair<QString, QString> firstWord(const QString &value)
{
    qsizetype at = 0;
    // A quoted sheet name may hold spaces, so the search for the first space starts at its closing
    // quote: 'Мой лист'!A1 5 gives 'Мой лист'!A1 and 5. Without a closing quote the whole value is
    // the first word, and the rest is empty.
    if (value.startsWith(u'\'')) {
        at = value.indexOf(u'\'', 1);
        if (at < 0)
            return {value, QString()};
    }
    while (at < value.size() && !value.at(at).isSpace())
        ++at;
    return {value.left(at), value.mid(at).trimmed()};
}

} // namespace

std::optional<SheetRange> SheetRange::parse(const QString &text)
{
    SheetRange range;
    QString cells = text.trimmed();
    // The last "!" ends the sheet's name, so a name that holds one itself stays whole.
    const qsizetype bang = cells.lastIndexOf(u'!');
    if (bang >= 0) {
        range.sheet = cells.left(bang).trimmed();
        if (range.sheet.size() >= 2 && range.sheet.startsWith(u'\'') && range.sheet.endsWith(u'\''))
            range.sheet = range.sheet.mid(1, range.sheet.size() - 2).replace(u"''"_qs, u"'"_qs);
        // Spreadsheets limit a sheet's name to 31 characters. Text without "!" is no mistake here:
        // the sheet stays empty, and the caller decides whether it needs one.
        if (range.sheet.isEmpty() || range.sheet.size() > 31)
            return std::nullopt;
        cells = cells.mid(bang + 1);
    }
    // Groups 1 to 4 are the first corner with its "$" marks, 5 and 6 the second corner if there is
    // one. Marks on the second corner are accepted but not kept.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\$?)([A-Z]{1,3})(\\$?)([0-9]{1,7})(?::\\$?([A-Z]{1,3})\\$?([0-9]{1,7}))?$"));
    const QRegularExpressionMatch match = pattern.match(latinLetters(cells.toUpper()));
    if (!match.hasMatch())
        return std::nullopt;
    const auto column = [](const QString &letters) {
        // Letters are digits from 1 to 26 with no zero among them: A gives 0, Z gives 25, and AB
        // gives 1 * 26 + 2 - 1 = 27.
        int n = 0;
        for (QChar c : letters)
            n = n * 26 + (c.unicode() - u'A' + 1);
        return n - 1;
    };
    range.absoluteColumn = !match.captured(1).isEmpty();
    range.absoluteRow = !match.captured(3).isEmpty();
    range.firstColumn = column(match.captured(2));
    range.firstRow = match.captured(4).toInt() - 1;
    range.lastColumn = match.captured(5).isEmpty() ? range.firstColumn : column(match.captured(5));
    range.lastRow = match.captured(6).isEmpty() ? range.firstRow : match.captured(6).toInt() - 1;
    // Corners may be typed in any order, and rows and columns are put right separately: C2:A7
    // becomes A2:C7.
    if (range.firstRow > range.lastRow)
        std::swap(range.firstRow, range.lastRow);
    if (range.firstColumn > range.lastColumn)
        std::swap(range.firstColumn, range.lastColumn);
    // A row typed as 0 is -1 by now. After the swaps the smallest row and the largest row and
    // column speak for the whole range; a column cannot be negative, since the pattern demands a
    // letter.
    if (range.firstRow < 0 || range.lastRow >= kMaxRows || range.lastColumn >= kMaxColumns)
        return std::nullopt;
    return range;
}

QString SheetRange::cellName(int row, int column, bool absoluteRow, bool absoluteColumn)
{
    QString letters;
    // Undoes the column count of parse. For column 27, n is 28 and gives B, then 1 and gives A,
    // which makes AB. One is taken off n each time because the letters have no zero.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return (absoluteColumn ? QStringLiteral("$") : QString()) + letters +
           (absoluteRow ? QStringLiteral("$") : QString()) + QString::number(row + 1);
}

QString SheetRange::text() const
{
    QString cells = cellName(firstRow, firstColumn, absoluteRow, absoluteColumn);
    // A single cell is written without its second corner, so a range of one cell reads as C2 and
    // not C2:C2.
    if (lastRow != firstRow || lastColumn != firstColumn)
        cells += u':' + cellName(lastRow, lastColumn);
    if (sheet.isEmpty())
        return cells;
    return (sheet.contains(u' ') ? u'\'' + sheet + u'\'' : sheet) + u'!' + cells;
}

std::optional<LabDescription> LabDescription::parse(const QByteArray &bytes,
                                                    const QString &fileName, QString *error)
{
    // Zero stands for the file as a whole, and the message then names no line.
    int lineNumber = 0;
    const auto fail = [&](const QString &what) {
        *error =
            lineNumber > 0
                ? QStringLiteral("Файл %1, строка %2: %3").arg(fileName).arg(lineNumber).arg(what)
                : QStringLiteral("Файл %1: %2").arg(fileName, what);
        return std::nullopt;
    };
    // load reads one byte past the limit, so that a longer file is refused here and not cut short
    // unnoticed.
    if (bytes.size() > kMaxFileSize)
        return fail(QStringLiteral("файл больше %1 КБ.").arg(kMaxFileSize / 1024));
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return fail(QStringLiteral("файл не в кодировке UTF-8."));
    // A byte order mark left in place would keep the first line from being read as [lab].
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    // The pair goes first: were the lone "\r" replaced before it, each Windows line would count as
    // two and the messages would name the wrong line.
    text.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n');

    LabDescription lab;
    bool inLab = false;
    bool labSeen = false;
    const auto bad = [&](const QString &key, const QString &value) {
        return fail(QStringLiteral("неверное значение «%1» ключа %2.").arg(value, key));
    };
    for (const QString &raw : text.split(u'\n')) {
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            if (line == QLatin1StringView("[lab]")) {
                if (labSeen)
                    return fail(QStringLiteral("раздел [lab] встречается дважды."));
                if (!lab.steps.isEmpty())
                    return fail(QStringLiteral("раздел [lab] должен быть первым."));
                labSeen = inLab = true;
            } else if (line == QLatin1StringView("[step]")) {
                if (!labSeen)
                    return fail(QStringLiteral("раздел [step] до раздела [lab]."));
                // A step can be judged only once its keys are over, which the next [step] shows.
                // The last step has no section after it and is checked after the loop.
                if (!lab.steps.isEmpty() && lab.steps.constLast().name.isEmpty())
                    return fail(QStringLiteral("у предыдущего шага нет ключа name."));
                if (lab.steps.size() == kMaxSteps)
                    return fail(QStringLiteral("шагов больше %1.").arg(kMaxSteps));
                lab.steps.append(LabStep());
                inLab = false;
            } else {
                return fail(QStringLiteral("неизвестный раздел %1.").arg(line));
            }
            continue;
        }
        // Only the first "=" parts the key from the value, so a value may hold others.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            return fail(QStringLiteral("в строке нет знака «=»."));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (!labSeen)
            return fail(QStringLiteral("ключ %1 до раздела [lab].").arg(key));
        // With empty values refused here, an empty name or caption later can only mean that the
        // key was not given.
        if (value.isEmpty())
            return fail(QStringLiteral("пустое значение ключа %1.").arg(key));
        if (inLab) {
            if (key == QLatin1StringView("number")) {
                bool ok = false;
                lab.number = value.toInt(&ok);
                if (!ok || lab.number < 1 || lab.number > 99)
                    return bad(key, value);
            } else if (key == QLatin1StringView("caption")) {
                lab.caption = value;
            } else {
                return fail(QStringLiteral("неизвестный ключ «%1» в разделе [lab].").arg(key));
            }
            continue;
        }
        // There is a last step by now: inLab is cleared only where [step] appends one, and a key
        // before [lab] has been refused.
        LabStep &step = lab.steps.last();
        if (key == QLatin1StringView("name")) {
            if (!step.name.isEmpty())
                return fail(QStringLiteral("ключ name повторён."));
            step.name = value;
            continue;
        }
        if (key == QLatin1StringView("hint")) {
            step.hint = value;
            continue;
        }
        if (key == QLatin1StringView("teacher")) {
            step.teacher = value;
            continue;
        }
        if (key == QLatin1StringView("tolerance")) {
            // The tolerance belongs to the step, so it holds for each of its value checks, even
            // those written above it.
            const std::optional<double> tolerance = parseNumber(value);
            if (!tolerance || *tolerance < 0)
                return bad(key, value);
            step.tolerance = *tolerance;
            continue;
        }
        static const QStringList rangeKeys = {
            QStringLiteral("set"),     QStringLiteral("value"),    QStringLiteral("text"),
            QStringLiteral("formula"), QStringLiteral("function"), QStringLiteral("absolute"),
            QStringLiteral("format"),  QStringLiteral("sheet"),    QStringLiteral("defined"),
            QStringLiteral("order")};
        // The key is judged before its value is read as a range, so a misspelt key is reported as
        // unknown and not as a bad range.
        if (!rangeKeys.contains(key))
            return fail(QStringLiteral("неизвестный ключ «%1» в разделе [step].").arg(key));
        const auto [first, rest] = firstWord(value);
        LabCheck check;
        if (key == QLatin1StringView("sheet")) {
            check.kind = LabCheck::Kind::Sheet;
            // A sheet's name may have spaces, so the whole value is taken and not its first word.
            check.word = value;
            step.checks.append(check);
            continue;
        }
        if (key == QLatin1StringView("order")) {
            check.kind = LabCheck::Kind::Order;
            for (const QString &name : value.split(u';'))
                check.sheets << name.trimmed();
            // An order needs two names at least, and a stray ";" leaves an empty one: "Параметры;"
            // is refused.
            if (check.sheets.size() < 2 || check.sheets.contains(QString()))
                return bad(key, value);
            step.checks.append(check);
            continue;
        }
        if (key == QLatin1StringView("defined")) {
            check.kind = LabCheck::Kind::Defined;
            check.word = first;
            const std::optional<SheetRange> target = SheetRange::parse(rest);
            // A defined name has no cells of its own to take a sheet from, so the target must name
            // one.
            if (!target || target->sheet.isEmpty())
                return bad(key, value);
            check.reference = *target;
            step.checks.append(check);
            continue;
        }
        const std::optional<SheetRange> range = SheetRange::parse(first);
        if (!range || range->sheet.isEmpty())
            return fail(QStringLiteral("неверный диапазон «%1» ключа %2: нужен лист и ячейки, "
                                       "например Прайс!C2:C7.")
                            .arg(first, key));
        check.range = *range;
        if (key == QLatin1StringView("set")) {
            const std::optional<double> setTo = parseNumber(rest);
            // A step sets one cell to one number, so a range, or a second set in the same step, is
            // refused.
            if (!setTo || range->count() != 1 || step.setCell)
                return bad(key, value);
            step.setCell = *range;
            step.setValue = *setTo;
            continue;
        }
        if (key == QLatin1StringView("value")) {
            check.kind = LabCheck::Kind::Value;
            // Numbers are parted by ";" because the comma is the decimal sign: Прайс!B2:B3 68; 145
            // expects 68 in B2 and 145 in B3, while a single number would be expected in both.
            for (const QString &item : rest.split(u';')) {
                const std::optional<double> n = parseNumber(item);
                if (!n)
                    return bad(key, value);
                check.numbers << *n;
            }
            if (check.numbers.size() != 1 && check.numbers.size() != range->count())
                return fail(QStringLiteral("в ключе value %1 чисел на %2 ячеек.")
                                .arg(check.numbers.size())
                                .arg(range->count()));
        } else if (key == QLatin1StringView("text")) {
            check.kind = LabCheck::Kind::Text;
            for (const QString &item : rest.split(u';'))
                check.texts << item.trimmed();
            // Splitting an empty string still gives one empty item, so the count alone would let a
            // missing text pass.
            if (rest.isEmpty() || (check.texts.size() != 1 && check.texts.size() != range->count()))
                return bad(key, value);
        } else if (key == QLatin1StringView("formula")) {
            check.kind = LabCheck::Kind::Formula;
            if (!rest.isEmpty())
                return bad(key, value);
        } else if (key == QLatin1StringView("function")) {
            check.kind = LabCheck::Kind::Function;
            check.word = rest.toUpper();
            static const QRegularExpression name(QStringLiteral("^[\\w.]+$"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
            // The bare name is wanted: "СУММ(" and two words are refused, and so is an empty
            // value.
            if (!name.match(check.word).hasMatch())
                return bad(key, value);
        } else if (key == QLatin1StringView("absolute")) {
            check.kind = LabCheck::Kind::Absolute;
            const std::optional<SheetRange> target = SheetRange::parse(rest);
            // A target without any "$" would demand nothing, as LabChecker asks only for the marks
            // it has.
            if (!target || target->count() != 1 ||
                (!target->absoluteRow && !target->absoluteColumn))
                return bad(key, value);
            check.reference = *target;
            // As in a formula, a cell without a sheet lies on the sheet of the cells being
            // checked.
            if (check.reference.sheet.isEmpty())
                check.reference.sheet = range->sheet;
        } else if (key == QLatin1StringView("format")) {
            check.kind = LabCheck::Kind::Format;
            const QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
            static const QList<std::pair<QLatin1StringView, NumberFormat::Kind>> kinds = {
                {QLatin1StringView("currency"), NumberFormat::Kind::Currency},
                {QLatin1StringView("percent"), NumberFormat::Kind::Percent},
                {QLatin1StringView("date"), NumberFormat::Kind::Date},
                {QLatin1StringView("number"), NumberFormat::Kind::Number},
                {QLatin1StringView("thousands"), NumberFormat::Kind::Number},
                {QLatin1StringView("general"), NumberFormat::Kind::General}};
            bool known = false;
            // The words number and thousands share a kind and differ in grouping alone, so
            // "thousands 2" means a grouped number with two decimals.
            for (const auto &[word, kind] : kinds) {
                if (!words.isEmpty() && words.first() == word) {
                    known = true;
                    check.format = kind;
                    check.grouping = word == QLatin1StringView("thousands");
                }
            }
            if (!known || words.size() > 2)
                return bad(key, value);
            // Without a second word decimals keeps its default.
            if (words.size() == 2) {
                bool ok = false;
                check.decimals = words.at(1).toInt(&ok);
                if (!ok || check.decimals < 0 || check.decimals > 30)
                    return bad(key, value);
            }
        } else {
            return fail(QStringLiteral("неизвестный ключ «%1» в разделе [step].").arg(key));
        }
        step.checks.append(check);
    }
    // The remaining mistakes are about the file as a whole, so the messages must not name the last
    // line read.
    lineNumber = 0;
    if (!labSeen)
        return fail(QStringLiteral("нет раздела [lab]."));
    if (lab.number == 0 || lab.caption.isEmpty())
        return fail(QStringLiteral("в разделе [lab] нужны ключи number и caption."));
    if (lab.steps.isEmpty())
        return fail(QStringLiteral("нет ни одного шага."));
    for (const LabStep &step : lab.steps) {
        // Can only be the last step, since the others were checked when the next [step] began.
        if (step.name.isEmpty())
            return fail(QStringLiteral("у шага нет ключа name."));
        if (step.checks.isEmpty() && step.teacher.isEmpty())
            return fail(QStringLiteral("шаг «%1» ничего не проверяет.").arg(step.name));
    }
    return lab;
}

std::optional<LabDescription> LabDescription::load(const QString &path, QString *error)
{
    // O_NONBLOCK keeps the call from waiting on a named pipe that nobody writes to.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info
    {
    };
    // The open file is asked and not its path, so the answer is about the very file read below.
    // Folders, pipes and devices are refused.
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        *error = QStringLiteral("Файл %1 не удалось прочитать.").arg(path);
        return std::nullopt;
    }
    QFile file;
    // Once this succeeds, the QFile owns the descriptor and closes it; until then each way out has
    // to close it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = QStringLiteral("Файл %1 не удалось прочитать.").arg(path);
        return std::nullopt;
    }
    return parse(file.read(kMaxFileSize + 1), path, error);
}
