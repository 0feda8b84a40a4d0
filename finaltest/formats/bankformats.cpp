/*
 * Ties the format readers and writers together behind one entry point for reading, one for writing
 * and one for finding out the format. Reading looks at the head of the device, refuses an empty or
 * UTF-16 file, then lets the reader of the chosen format push its finds through a Collector into
 * the caller's Sink. Writing goes through a Writer: its constructor puts down what starts the
 * file, add() one question, finish() what closes it, in that order. The overloads on byte arrays
 * wrap a QBuffer around the same device code, so both ways give the same result.
 */
#include "bankformats.h"

#include "aikenformat.h"
#include "csvformat.h"
#include "formatreading.h"
#include "giftformat.h"
#include "moodlexmlformat.h"

#include <QBuffer>
#include <QFileInfo>
#include <QIODevice>
#include <QScopeGuard>
#include <QXmlStreamWriter>

namespace BankFormats {

QString nameOf(Format format)
{
    switch (format) {
    case Format::Gift:
        return QStringLiteral("gift");
    case Format::Aiken:
        return QStringLiteral("aiken");
    case Format::MoodleXml:
        return QStringLiteral("xml");
    case Format::Csv:
        return QStringLiteral("csv");
    }
    // Reached only by a value outside the enumeration. Without a default case a compiler can warn
    // when a new format is not handled here.
    return QString();
}

std::optional<Format> named(const QString &name)
{
    // Compares with nameOf(), so a name is spelled in one place; "GIFT" finds Format::Gift. A new
    // format has to join this list and the one in ofFile().
    for (const Format format : {Format::Gift, Format::Aiken, Format::MoodleXml, Format::Csv}) {
        if (name.compare(nameOf(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

QStringList extensionsOf(Format format)
{
    switch (format) {
    case Format::Gift:
        return {QStringLiteral("gift"), QStringLiteral("txt")};
    case Format::Aiken:
        return {QStringLiteral("aiken"), QStringLiteral("txt")};
    case Format::MoodleXml:
        return {QStringLiteral("xml")};
    case Format::Csv:
        return {QStringLiteral("csv")};
    }
    return {};
}

std::optional<Format> ofFile(const QString &fileName, const QByteArray &bytes)
{
    // QBuffer wants an array it may change; the copy shares its data with `bytes`, so it costs
    // little.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ofFile(fileName, &buffer);
}

std::optional<Format> ofFile(const QString &fileName, QIODevice *device)
{
    // Only what follows the last dot counts: "bank.old.XML" gives "xml". A name without a dot
    // gives an empty suffix, and so no format.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // A .txt may be either of two formats; every other extension names one.
    if (suffix != u"txt") {
        for (const Format format : {Format::Gift, Format::Aiken, Format::MoodleXml, Format::Csv}) {
            if (extensionsOf(format).contains(suffix))
                return format;
        }
        return std::nullopt;
    }
    const qint64 start = device->pos();
    // Puts the device back on both ways out below, so that the caller can read the file from the
    // same place.
    const auto back = qScopeGuard([&] { device->seek(start); });
    LineReader lines(device);
    Line line;
    while (lines.next(line)) {
        if (line.text.trimmed().startsWith(QLatin1String("ANSWER:"), Qt::CaseInsensitive))
            return Format::Aiken;
    }
    return Format::Gift;
}

void read(Format format, QIODevice *device, Sink &sink)
{
    Collector out(sink);
    // What starts the file tells a file of no text at all; a longer one of nothing but blanks
    // reads as one without questions.
    const QByteArray head = device->peek(64 * 1024);
    // Without the cut, a file holding nothing but the byte order mark would not count as empty.
    const QByteArray content = head.startsWith(kBom) ? head.mid(kBom.size()) : head;
    if (content.trimmed().isEmpty() && device->bytesAvailable() <= head.size()) {
        out.refuse(1, QStringLiteral("файл пуст"));
        return;
    }
    // XML is let through, since an XML file may declare its own encoding; the other formats are
    // read as bytes of text.
    if (format != Format::MoodleXml && isUtf16(head)) {
        out.refuse(1, QStringLiteral("файл в кодировке UTF-16; сохраните его в UTF-8"));
        return;
    }
    switch (format) {
    case Format::Gift: {
        LineReader lines(device);
        readGift(lines, out);
        break;
    }
    case Format::Aiken: {
        LineReader lines(device);
        readAiken(lines, out);
        break;
    }
    case Format::MoodleXml:
        readXml(device, out);
        break;
    case Format::Csv:
        readCsv(device, out);
        break;
    }
    // Adds the "no questions" problem when the reader reported neither a question nor a problem.
    out.done();
}

Reading read(Format format, const QByteArray &bytes)
{
    struct Keeper : Sink
    {
        Reading reading;
        void question(const QuestionRecord &record) override { reading.questions.append(record); }
        void problem(const Problem &problem) override { reading.problems.append(problem); }
    } keeper;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    read(format, &buffer, keeper);
    return keeper.reading;
}

QString unfit(const QuestionRecord &record)
{
    // The record is turned back into a draft, so that the rules applied in reading also decide
    // what may be written.
    Draft draft;
    draft.text = record.value(Field::Vopros);
    for (int i = 0; i < kOptions; ++i)
        draft.options.append(record.value(Field(int(Field::OtvetA) + i)));
    const QString given = record.value(Field::Otvet);
    // A letter stored in either case or alphabet is written as the rule wants it.
    const QString letter = answerLetter(given.trimmed()).value_or(given);
    // Has to come before the index is taken: an unknown letter would give -1 in kLetters, while
    // "B" gives 1.
    if (fieldFault(Field::Otvet, letter))
        return QStringLiteral("правильный ответ «%1» — не буква A, B, C или D").arg(given);
    draft.right.append(int(kLetters.indexOf(letter)));
    return faultsOf(draft).join(QLatin1String("; "));
}

struct Writer::State
{
    // Lives as long as the Writer because the XML stream must remember its open elements from one
    // add() to the next. The device is not owned and has to outlive the Writer.
    Format format = Format::Gift;
    QIODevice *device = nullptr;
    QXmlStreamWriter xml;
};

Writer::Writer(Format format, QIODevice *device) : m_state(std::make_unique<State>())
{
    m_state->format = format;
    m_state->device = device;
    switch (format) {
    case Format::Csv:
        device->write(csvStart());
        break;
    case Format::MoodleXml:
        startXmlQuiz(m_state->xml, device);
        break;
    case Format::Gift:
    case Format::Aiken:
        break;
    }
}

// Defined here, where State is complete, as unique_ptr needs. It writes nothing: finish() has to
// be called.
Writer::~Writer() = default;

void Writer::add(const QuestionRecord &record)
{
    // Checked only in builds with assertions on; the caller is expected to have asked unfit()
    // first.
    Q_ASSERT(unfit(record).isEmpty());
    // giftEscape() knows only '\n', so carriage returns have to be gone before the format writers
    // see the text.
    const QString text = unixLines(record.value(Field::Vopros));
    QStringList options;
    for (int i = 0; i < kOptions; ++i)
        options.append(unixLines(record.value(Field(int(Field::OtvetA) + i))));
    const int right = int(
        kLetters.indexOf(answerLetter(record.value(Field::Otvet).trimmed()).value_or(QString())));
    const QString title = QStringLiteral("Вопрос %1").arg(record.nomer);
    QIODevice *device = m_state->device;

    switch (m_state->format) {
    case Format::Gift:
        device->write(giftQuestion(title, text, options, right));
        break;
    case Format::Aiken:
        device->write(aikenQuestion(text, options, right));
        break;
    case Format::MoodleXml:
        writeXmlQuestion(m_state->xml, title, text, options, right);
        break;
    case Format::Csv:
        device->write(csvLine(text, options, right));
        break;
    }
}

void Writer::finish()
{
    if (m_state->format == Format::MoodleXml)
        finishXmlQuiz(m_state->xml);
}

QByteArray write(Format format, const QList<QuestionRecord> &records)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Writer writer(format, &buffer);
    for (const QuestionRecord &record : records)
        writer.add(record);
    writer.finish();
    return bytes;
}

} // namespace BankFormats
