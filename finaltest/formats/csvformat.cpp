#include "csvformat.h"

#include <QStringDecoder>

#include <optional>

namespace BankFormats {

namespace {

const QStringList kCsvHeader{"Vopros", "OtvetA", "OtvetB", "OtvetC", "OtvetD", "Otvet"};
// How much of the file is read at a time.
constexpr qint64 kCsvPiece = 64 * 1024;

// A Russian spreadsheet program saves CSV in Windows-1251 unless told UTF-8: a file that is not
// UTF-8 throughout is taken for Windows-1251. The whole file is looked through once, in pieces,
// and the device left where it stood; nothing when Windows-1251 is unknown here.
std::optional<QStringDecoder> csvDecoder(QIODevice *device)
{
    const qint64 start = device->pos();
    if (device->peek(kBom.size()) == kBom) {
        device->read(kBom.size());
        return QStringDecoder(QStringConverter::Utf8);
    }
    bool isUtf8 = true;
    QByteArray carried; // a character the piece before cut off
    while (isUtf8 && !device->atEnd()) {
        const QByteArray piece = carried + device->read(kCsvPiece);
        // The last character may go on in the next piece: from its first byte on, it waits.
        qsizetype whole = piece.size();
        for (qsizetype back = 1; back <= 3 && back <= piece.size(); ++back) {
            const uchar c = uchar(piece.at(piece.size() - back));
            if ((c & 0xC0) == 0x80)
                continue;
            if (c >= 0xC0)
                whole = piece.size() - back;
            break;
        }
        carried = piece.sliced(whole);
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = utf8(QByteArrayView(piece).first(whole)); // only then checked
        isUtf8 = !utf8.hasError();
    }
    if (isUtf8 && !carried.isEmpty()) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = utf8(carried);
        isUtf8 = !utf8.hasError();
    }
    device->seek(start);
    if (isUtf8)
        return QStringDecoder(QStringConverter::Utf8);
    QStringDecoder cp1251("windows-1251");
    if (!cp1251.isValid())
        return std::nullopt;
    return cp1251;
}

struct Row
{
    int line = 0;
    QStringList fields;
    bool unclosed = false;
};

// The row that starts at `at`: fields split by ';', a field in double quotes may hold ';',
// line breaks and doubled quotes. Moves `at` and `line` past it.
Row csvRow(const QString &text, qsizetype &at, int &line)
{
    enum class State { Start, Plain, Quoted, AfterQuote };
    Row row;
    row.line = line;
    QString field;
    State state = State::Start;
    const auto lineEnd = [&] {
        at += text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 1;
        ++line;
    };
    while (at < text.size()) {
        const QChar c = text.at(at);
        const bool breaks = c == u'\n' || c == u'\r';
        if (state == State::Quoted) {
            if (c == u'"') {
                if (at + 1 < text.size() && text.at(at + 1) == u'"') {
                    field += u'"';
                    at += 2;
                } else {
                    state = State::AfterQuote;
                    ++at;
                }
            } else if (breaks) {
                field += u'\n';
                lineEnd();
            } else {
                field += c;
                ++at;
            }
            continue;
        }
        if (c == u';') {
            row.fields.append(field);
            field.clear();
            state = State::Start;
            ++at;
            continue;
        }
        if (breaks) {
            lineEnd();
            row.fields.append(field);
            return row;
        }
        if (c == u'"' && state == State::Start) {
            state = State::Quoted;
        } else {
            // A quote inside an unquoted field, or text after a closing one, is taken as it is,
            // as spreadsheet programs do.
            field += c;
            if (state == State::Start)
                state = State::Plain;
        }
        ++at;
    }
    row.unclosed = state == State::Quoted;
    row.fields.append(field);
    return row;
}

QString csvField(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

void readCsv(QIODevice *device, Collector &out)
{
    std::optional<QStringDecoder> decoder = csvDecoder(device);
    if (!decoder) {
        out.refuse(1, QStringLiteral("файл не в UTF-8, а кодировки Windows-1251 эта система не "
                                     "знает; сохраните файл в UTF-8"));
        return;
    }
    // The file is decoded a piece at a time into `text`, which keeps from the row being read on.
    QString text;
    bool ended = false;
    const auto more = [&] {
        if (device->atEnd()) {
            ended = true;
            return;
        }
        text += (*decoder)(device->read(kCsvPiece));
    };
    qsizetype at = 0;
    int line = 1;
    bool first = true;
    more();
    while (at < text.size() || !ended) {
        if (at >= text.size()) {
            more();
            continue;
        }
        const qsizetype rowStart = at;
        const int rowLine = line;
        Row row = csvRow(text, at, line);
        // A row that reaches the end of what is decoded may go on in the next piece: it is read
        // again with more, unless it is already longer than any question.
        const bool cut = at >= text.size() && !ended;
        if (cut && at - rowStart <= kMaxQuestionChars) {
            text.remove(0, rowStart);
            at = 0;
            line = rowLine;
            more();
            continue;
        }
        if (row.unclosed || cut) {
            out.refuse(row.line, cut ? questionTooLong()
                                     : QStringLiteral("кавычка не закрыта до конца файла"));
            // The rest is read again from the next line, so that the rows after still count.
            at = rowStart;
            line = rowLine;
            while (true) {
                const qsizetype next = text.indexOf(u'\n', at);
                if (next >= 0) {
                    at = next + 1;
                    break;
                }
                text.clear();
                at = 0;
                more();
                if (ended)
                    break;
            }
            if (ended && at >= text.size())
                break;
            line = row.line + 1;
            continue;
        }
        QStringList fields = row.fields;
        if (std::all_of(fields.cbegin(), fields.cend(),
                        [](const QString &f) { return f.trimmed().isEmpty(); }))
            continue;
        if (std::exchange(first, false)) {
            QStringList names;
            for (const QString &f : fields)
                names << f.trimmed();
            if (names.join(u';').compare(kCsvHeader.join(u';'), Qt::CaseInsensitive) == 0)
                continue;
        }
        // A spreadsheet program may leave empty cells to the right.
        while (fields.size() > kCsvHeader.size() && fields.last().trimmed().isEmpty())
            fields.removeLast();
        if (fields.size() != kCsvHeader.size()) {
            out.refuse(row.line, QStringLiteral("полей в строке: %1, а нужно шесть, через точку с "
                                                "запятой: %2")
                                     .arg(fields.size())
                                     .arg(kCsvHeader.join(u';')));
            continue;
        }
        const QString given = fields[5].trimmed();
        const QString letter = answerLetter(given).value_or(given);
        if (fieldFault(Field::Otvet, letter)) {
            out.refuse(row.line,
                       QStringLiteral("правильный ответ «%1» — не буква A, B, C или D").arg(given));
            continue;
        }
        Draft draft;
        draft.line = row.line;
        draft.text = fields[0];
        draft.options = fields.mid(1, kOptions);
        draft.right.append(int(kLetters.indexOf(letter)));
        out.take(draft);
    }
}

QByteArray csvStart()
{
    // The byte order mark and CRLF make a Russian spreadsheet program open it as UTF-8.
    return kBom + kCsvHeader.join(u';').toUtf8() + "\r\n";
}

QByteArray csvLine(const QString &text, const QStringList &options, int right)
{
    QStringList fields{csvField(text)};
    for (const QString &option : options)
        fields.append(csvField(option));
    fields.append(QString(letterAt(right)));
    return fields.join(u';').toUtf8() + "\r\n";
}

} // namespace BankFormats
