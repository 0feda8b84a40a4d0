#include "taskdescription.h"

#include "sheet.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stray long line must not fill the whole message box.
constexpr qsizetype kQuotedLength = 40;

struct ActionName
{
    const char *name;
    TaskAction action;
};

constexpr ActionName kActionNames[] = {
    {"next", TaskAction::Next},           {"currency", TaskAction::Currency},
    {"percent", TaskAction::Percent},     {"autosum", TaskAction::AutoSum},
    {"bold", TaskAction::Bold},           {"italic", TaskAction::Italic},
    {"underline", TaskAction::Underline},
};

struct CheckKey
{
    const char *key;
    TaskCheck::Kind kind;
};

constexpr CheckKey kCheckKeys[] = {
    {"filled", TaskCheck::Kind::Filled},       {"number", TaskCheck::Kind::Number},
    {"formula", TaskCheck::Kind::Formula},     {"value", TaskCheck::Kind::Value},
    {"bold", TaskCheck::Kind::Bold},           {"italic", TaskCheck::Kind::Italic},
    {"underline", TaskCheck::Kind::Underline}, {"currency", TaskCheck::Kind::Currency},
    {"percent", TaskCheck::Kind::Percent},
};

// The keys that may come once in a section; instruction lines and checks may repeat.
constexpr const char *kSingleTaskKeys[] = {"caption", "suffix"};
constexpr const char *kSingleStepKeys[] = {"on", "cells", "missing", "end"};

template <typename Table> bool listed(const Table &table, const QString &key)
{
    return std::any_of(std::begin(table), std::end(table),
                       [&key](const char *name) { return key == QLatin1String(name); });
}

std::optional<TaskCheck::Kind> checkKind(const QString &key)
{
    for (const CheckKey &check : kCheckKeys) {
        if (key == QLatin1String(check.key))
            return check.kind;
    }
    return std::nullopt;
}

QString quoted(const QString &text)
{
    if (text.size() <= kQuotedLength)
        return u'«' + text + u'»';
    return u'«' + text.left(kQuotedLength) + u'…' + u'»';
}

// The column of a letter as a teacher may type it: Latin in either case, or a Cyrillic letter that
// looks like a Latin one, typed with the keyboard left in the Russian layout. -1 for any other
// character. Latin letters past the sheet's last column still count, as a cell off the sheet.
int columnOfLetter(QChar letter)
{
    // Cyrillic А В С Е Н К М, spelled by code so that a Latin letter cannot slip in.
    static constexpr char16_t kLookAlikes[][2] = {
        {0x0410, u'A'}, {0x0412, u'B'}, {0x0421, u'C'}, {0x0415, u'E'},
        {0x041D, u'H'}, {0x041A, u'K'}, {0x041C, u'M'},
    };
    char16_t upper = letter.toUpper().unicode();
    for (const auto &lookAlike : kLookAlikes) {
        if (upper == lookAlike[0])
            upper = lookAlike[1];
    }
    return upper >= u'A' && upper <= u'Z' ? upper - u'A' : -1;
}

enum class RangeFault { None, Malformed, OffGrid };

RangeFault parseCell(QStringView text, int *column, int *row)
{
    qsizetype letters = 0;
    while (letters < text.size() && columnOfLetter(text.at(letters)) >= 0)
        ++letters;
    qsizetype end = letters;
    while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
        ++end;
    if (letters == 0 || end == letters || end != text.size())
        return RangeFault::Malformed;

    // "AA1" or "Z1" is a proper address, only not on this sheet.
    *column = columnOfLetter(text.at(0));
    bool isNumber = false;
    *row = text.sliced(letters).toInt(&isNumber) - 1;
    if (letters > 1 || *column >= Sheet::kColumns || !isNumber || *row < 0 || *row >= Sheet::kRows)
        return RangeFault::OffGrid;
    return RangeFault::None;
}

RangeFault parseRange(QStringView text, CellRange *range)
{
    const qsizetype colon = text.indexOf(u':');
    const QStringView first = colon < 0 ? text : text.first(colon);
    const QStringView last = colon < 0 ? text : text.sliced(colon + 1);
    int firstColumn = 0;
    int firstRow = 0;
    int lastColumn = 0;
    int lastRow = 0;
    const RangeFault firstFault = parseCell(first.trimmed(), &firstColumn, &firstRow);
    const RangeFault lastFault = parseCell(last.trimmed(), &lastColumn, &lastRow);
    if (firstFault == RangeFault::Malformed || lastFault == RangeFault::Malformed)
        return RangeFault::Malformed;
    if (firstFault == RangeFault::OffGrid || lastFault == RangeFault::OffGrid)
        return RangeFault::OffGrid;
    *range = {std::min(firstColumn, lastColumn), std::min(firstRow, lastRow),
              std::max(firstColumn, lastColumn), std::max(firstRow, lastRow)};
    return RangeFault::None;
}

// A number as a teacher types it: "," or "." before the fraction, no spaces inside, no exponent.
std::optional<double> parseNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    QString plain = text;
    // Past the largest double the conversion fails: infinity, which no cell ever holds.
    bool ok = false;
    const double value = QLocale::c().toDouble(plain.replace(u',', u'.'), &ok);
    return ok && std::isfinite(value) ? value : std::numeric_limits<double>::infinity();
}

// A line is decoded on its own, so that a bad byte is reported on the line that holds it.
std::optional<QString> decodeLine(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool failFile(const QString &fileName, const QString &message, QString *error)
{
    if (error)
        *error = QStringLiteral("Файл %1 %2.").arg(QDir::toNativeSeparators(fileName), message);
    return false;
}

class DescriptionReader
{
public:
    DescriptionReader(const QString &fileName, QString *error)
        : m_fileName(fileName), m_error(error)
    {}

    std::optional<TaskDescription> read(const QByteArray &text);

private:
    enum class Section { None, Task, Step };

    bool readLine(int line, const QString &text);
    bool openSection(int line, const QString &header);
    bool closeSection();
    bool finish(int lastLine);
    bool readStepValue(int line, const QString &key, const QString &value);
    bool readRange(int line, const QString &key, const QString &text, CellRange *range);
    bool fail(int line, const QString &message);

    QString m_fileName;
    QString *m_error = nullptr;
    TaskDescription m_description;
    Section m_section = Section::None;
    int m_sectionLine = 0;
    int m_taskLine = 0;
    // The keys of the open section and the line each was last given on.
    QHash<QString, int> m_keyLines;
};

std::optional<TaskDescription> DescriptionReader::read(const QByteArray &text)
{
    if (text.size() > TaskDescription::kMaxFileSize) {
        failFile(m_fileName,
                 QStringLiteral("слишком велик: описание задания не может быть больше %1 КБ")
                     .arg(TaskDescription::kMaxFileSize / 1024),
                 m_error);
        return std::nullopt;
    }

    // Notepad starts a UTF-8 file with a byte order mark.
    const qsizetype start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    int line = 0;
    for (qsizetype from = start; from < text.size();) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        QByteArray bytes = text.sliced(from, end - from);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        from = end + 1;
        ++line;

        const std::optional<QString> decoded = decodeLine(bytes);
        if (!decoded) {
            fail(line, QStringLiteral("текст не в кодировке UTF-8"));
            return std::nullopt;
        }
        if (!readLine(line, *decoded))
            return std::nullopt;
    }
    if (!finish(std::max(line, 1)))
        return std::nullopt;
    return m_description;
}

bool DescriptionReader::readLine(int line, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.startsWith(u';'))
        return true;
    if (trimmed.startsWith(u'['))
        return openSection(line, trimmed);

    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0)
        return fail(line, QStringLiteral("в строке нет знака «=» между ключом и значением"));
    const QString key = trimmed.first(equals).trimmed();
    const QString value = trimmed.sliced(equals + 1).trimmed();
    if (key.isEmpty())
        return fail(line, QStringLiteral("перед знаком «=» нет ключа"));

    bool known = false;
    bool single = false;
    QString section;
    switch (m_section) {
    case Section::None:
        return fail(line, QStringLiteral("ключ %1 стоит до первого раздела").arg(quoted(key)));
    case Section::Task:
        section = QStringLiteral("[task]");
        single = listed(kSingleTaskKeys, key);
        known = single;
        break;
    case Section::Step:
        section = QStringLiteral("[step]");
        single = listed(kSingleStepKeys, key);
        known = single || key == u"instruction" || checkKind(key).has_value();
        break;
    }
    if (!known)
        return fail(line,
                    QStringLiteral("неизвестный ключ %1 в разделе %2").arg(quoted(key), section));
    if (single && m_keyLines.contains(key))
        return fail(line,
                    QStringLiteral("ключ %1 повторяется в разделе %2").arg(quoted(key), section));
    m_keyLines.insert(key, line);
    if (value.isEmpty())
        return fail(line, QStringLiteral("у ключа %1 пустое значение").arg(quoted(key)));

    if (m_section == Section::Task) {
        (key == u"caption" ? m_description.caption : m_description.suffix) = value;
        return true;
    }
    return readStepValue(line, key, value);
}

bool DescriptionReader::openSection(int line, const QString &header)
{
    if (!header.endsWith(u']')) {
        return fail(line, QStringLiteral("неверный заголовок раздела %1: имя раздела пишется в "
                                         "квадратных скобках, например [step]")
                              .arg(quoted(header)));
    }
    const QString name = header.sliced(1, header.size() - 2).trimmed();
    const bool isTask = name == u"task";
    if (!isTask && name != u"step")
        return fail(line, QStringLiteral("неизвестный раздел %1").arg(quoted(header)));

    // The faults of the section that ends here lie on earlier lines, so they are told first.
    if (!closeSection())
        return false;
    if (isTask && m_section != Section::None)
        return fail(line, QStringLiteral("раздел [task] повторяется"));
    if (!isTask && m_section == Section::None)
        return fail(line, QStringLiteral("первым в файле должен быть раздел [task]"));
    if (!isTask && m_section == Section::Step && m_description.steps.constLast().end) {
        return fail(m_keyLines.value(QStringLiteral("end")),
                    QStringLiteral("шаг с «end = yes» должен быть последним"));
    }
    if (!isTask && m_description.steps.size() == TaskDescription::kMaxSteps) {
        return fail(line,
                    QStringLiteral("в задании больше %1 шагов").arg(TaskDescription::kMaxSteps));
    }

    if (isTask) {
        m_section = Section::Task;
        m_taskLine = line;
    } else {
        m_section = Section::Step;
        TaskStep step;
        step.missing = TaskDescription::defaultMissing();
        m_description.steps.append(step);
    }
    m_sectionLine = line;
    m_keyLines.clear();
    return true;
}

bool DescriptionReader::closeSection()
{
    if (m_section == Section::Task && m_description.caption.isEmpty())
        return fail(m_sectionLine, QStringLiteral("в разделе [task] нет ключа «caption»"));
    if (m_section != Section::Step)
        return true;

    const TaskStep &step = m_description.steps.constLast();
    if (step.instruction.isEmpty()) {
        return fail(
            m_sectionLine,
            QStringLiteral("у шага %1 нет ключа «instruction»").arg(m_description.steps.size()));
    }
    if (step.cells && step.on == TaskAction::Next) {
        return fail(m_keyLines.value(QStringLiteral("cells")),
                    QStringLiteral("ключ «cells» задаётся только вместе с кнопкой панели в "
                                   "ключе «on»"));
    }
    return true;
}

bool DescriptionReader::finish(int lastLine)
{
    if (m_section == Section::None)
        return fail(lastLine, QStringLiteral("в файле нет раздела [task]"));
    if (!closeSection())
        return false;
    if (m_description.steps.isEmpty())
        return fail(m_taskLine, QStringLiteral("в задании нет ни одного раздела [step]"));
    if (!m_description.steps.constLast().end)
        return fail(m_sectionLine, QStringLiteral("у последнего шага нет строки «end = yes»"));
    return true;
}

bool DescriptionReader::readStepValue(int line, const QString &key, const QString &value)
{
    TaskStep &step = m_description.steps.last();
    if (key == u"instruction") {
        if (!step.instruction.isEmpty())
            step.instruction += u'\n';
        step.instruction += value;
        return true;
    }
    if (key == u"on") {
        for (const ActionName &action : kActionNames) {
            if (value == QLatin1String(action.name)) {
                step.on = action.action;
                return true;
            }
        }
        QStringList names;
        for (const ActionName &action : kActionNames)
            names << QLatin1String(action.name);
        return fail(line,
                    QStringLiteral("неизвестная кнопка %1 у ключа «on»; допустимые значения: %2")
                        .arg(quoted(value), names.join(QStringLiteral(", "))));
    }
    if (key == u"cells") {
        CellRange cells;
        if (!readRange(line, key, value, &cells))
            return false;
        step.cells = cells;
        return true;
    }
    if (key == u"missing") {
        step.missing = value;
        return true;
    }
    if (key == u"end") {
        if (value != u"yes" && value != u"no")
            return fail(line, QStringLiteral("ключ «end» принимает только yes или no"));
        step.end = value == u"yes";
        return true;
    }

    TaskCheck check;
    check.kind = *checkKind(key);
    // With a suffix the cells keep what was typed as text: no number, no formula to check.
    if (!m_description.suffix.isEmpty() &&
        (check.kind == TaskCheck::Kind::Number || check.kind == TaskCheck::Kind::Value ||
         check.kind == TaskCheck::Kind::Formula)) {
        return fail(line, QStringLiteral("в задании с ключом «suffix» ячейки хранят текст, как он "
                                         "набран, и проверка %1 никогда не выполнится")
                              .arg(quoted(key)));
    }
    QString range = value;
    if (check.kind == TaskCheck::Kind::Value) {
        const QStringList parts = value.split(QRegularExpression(QStringLiteral("\\s+")));
        if (parts.size() != 2) {
            return fail(line, QStringLiteral("у ключа «value» должны быть диапазон и число через "
                                             "пробел, например «B7 1250,5»"));
        }
        const std::optional<double> number = parseNumber(parts.at(1));
        if (!number)
            return fail(line, QStringLiteral("неверное число %1").arg(quoted(parts.at(1))));
        if (!std::isfinite(*number)) {
            return fail(line, QStringLiteral("число %1 слишком велико: в ячейке такого значения "
                                             "не получить")
                                  .arg(quoted(parts.at(1))));
        }
        check.value = *number;
        range = parts.at(0);
    }
    if (!readRange(line, key, range, &check.cells))
        return false;
    step.checks.append(check);
    return true;
}

bool DescriptionReader::readRange(int line, const QString &key, const QString &text,
                                  CellRange *range)
{
    switch (parseRange(text, range)) {
    case RangeFault::None:
        return true;
    case RangeFault::Malformed:
        return fail(line, QStringLiteral("неверный диапазон %1 у ключа %2: нужна ячейка вроде B6 "
                                         "или диапазон вроде A1:C10")
                              .arg(quoted(text), quoted(key)));
    case RangeFault::OffGrid:
        return fail(line, QStringLiteral("диапазон %1 выходит за пределы листа: столбцы A–%2, "
                                         "строки 1–%3")
                              .arg(quoted(text), QString(QChar(u'A' + Sheet::kColumns - 1)),
                                   QString::number(Sheet::kRows)));
    }
    return false;
}

bool DescriptionReader::fail(int line, const QString &message)
{
    if (m_error) {
        *m_error = QStringLiteral("Файл %1, строка %2: %3.")
                       .arg(QDir::toNativeSeparators(m_fileName), QString::number(line), message);
    }
    return false;
}

} // namespace

QString TaskDescription::defaultMissing()
{
    return QStringLiteral("Не все поля заполнены");
}

TaskDescription TaskDescription::firstTask()
{
    QString error;
    const std::optional<TaskDescription> task =
        load(QStringLiteral(":/drill/tasks/1/task.ini"), &error);
    if (!task)
        qFatal("the task built into the program is damaged: %s", qPrintable(error));
    return *task;
}

std::optional<TaskDescription> TaskDescription::load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (fileName.startsWith(u':')) { // built into the program
        if (!file.open(QIODevice::ReadOnly)) {
            failFile(fileName, QStringLiteral("не удалось прочитать"), error);
            return std::nullopt;
        }
    } else {
        // Only an ordinary file is read, and opening never waits, as it would on a named pipe
        // until someone wrote to it.
        const int fd =
            ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat opened = {};
        if (fd < 0 || ::fstat(fd, &opened) != 0) {
            if (fd >= 0)
                ::close(fd);
            failFile(fileName, QStringLiteral("не удалось прочитать"), error);
            return std::nullopt;
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(fd);
            failFile(fileName, QStringLiteral("не является обычным файлом описания задания"),
                     error);
            return std::nullopt;
        }
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            failFile(fileName, QStringLiteral("не удалось прочитать"), error);
            return std::nullopt;
        }
    }
    // One byte past the limit tells a file that is too big; the rest of it is never read.
    const QByteArray text = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        failFile(fileName, QStringLiteral("не удалось прочитать"), error);
        return std::nullopt;
    }
    return parse(text, fileName, error);
}

std::optional<TaskDescription> TaskDescription::parse(const QByteArray &text,
                                                      const QString &fileName, QString *error)
{
    return DescriptionReader(fileName, error).read(text);
}

std::optional<CellRange> parseCellRange(const QString &text)
{
    CellRange range;
    if (parseRange(QStringView(text).trimmed(), &range) != RangeFault::None)
        return std::nullopt;
    return range;
}
