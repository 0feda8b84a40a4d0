/*
 * Turns question files in GIFT, Aiken, Moodle XML and CSV into question records and writes records
 * out in the same four formats. BankFormats::read() picks a reader, which builds a Draft for a
 * question and hands it to a Collector; faultsOf() decides there whether it becomes a record or a
 * problem with a line number, so one unfit question does not stop the rest. On the way out,
 * unfit() puts a record through the same faultsOf(); a Writer is then built, fed by add() and
 * closed by finish(), in that order. plainFromHtml() serves the GIFT and XML readers.
 */
#include "bankformats.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using BankFormats::Format;
using BankFormats::Reading;

// The code counts on OtvetA to OtvetD being neighbours in Field, so that OtvetA + i names option
// i, and on kLetters having one letter for each option.
constexpr int kOptions = 4;
const QString kLetters = QStringLiteral("ABCD");
// readCsv() recognises a header row by this list and takes its length as the number of fields a
// row must have; Writer puts it out as the first row. The order is built into the reading as well,
// which takes the question from cell 0, the options from cells 1 to 4 and the letter from cell 5.
const QStringList kCsvHeader{"Vopros", "OtvetA", "OtvetB", "OtvetC", "OtvetD", "Otvet"};
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

// Counts code points and not UTF-16 units, as fieldFault() does, so a character outside the basic
// plane counts as one against the limit.
int characters(const QString &text)
{
    return int(text.toUcs4().size());
}

QChar letterAt(int index)
{
    // Counts on from 'A': 0 gives A and 3 gives D. The result is a Latin letter for 0 to 25 only.
    return QChar(u'A' + index);
}

// Every line break as one '\n', as the formats read them back.
QString unixLines(QString text)
{
    // The pair is replaced first; in the other order one "\r\n" would become two line breaks.
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

// A question as a file gives it, before it is checked against the course's shape.
struct Draft
{
    // The line a refusal is reported at. unfit() leaves it 0, since its draft comes from a record
    // and not from a file.
    int line = 0;
    QString text;
    QStringList options;
    // Indexes into options, counted from 0, of the answers marked right. It is a list so that none
    // and several can be told apart and reported.
    QList<int> right;
};

// A control character other than a tab or a line break: binary data rather than text.
bool hasControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
    });
}

// Gathers the reasons together instead of stopping at the first. An empty list is a promise to the
// caller: there are four options, none of them blank or too long, and one right index.
QStringList faultsOf(const Draft &draft)
{
    // The question's limit is applied to the options too. That holds because kFields gives Vopros
    // and OtvetA to OtvetD the same 200 characters; if one of them changes, the options need a
    // limit of their own.
    const int size = fieldInfo(Field::Vopros).size;
    QStringList faults;
    if (hasControl(draft.text) || std::any_of(draft.options.cbegin(), draft.options.cend(),
                                              [](const QString &o) { return hasControl(o); }))
        faults << QStringLiteral("в тексте управляющий символ: это двоичные данные, а не текст");
    if (draft.text.trimmed().isEmpty())
        faults << QStringLiteral("нет текста вопроса");
    else if (characters(draft.text) > size)
        faults << QStringLiteral("текст вопроса длиннее %1 символов (%2)")
                      .arg(size)
                      .arg(characters(draft.text));
    if (draft.options.size() != kOptions)
        faults << QStringLiteral("вариантов ответа: %1, а нужно ровно четыре")
                      .arg(draft.options.size());
    for (int i = 0; i < draft.options.size(); ++i) {
        const QString &option = draft.options[i];
        if (option.trimmed().isEmpty())
            faults << QStringLiteral("вариант %1 пуст").arg(letterAt(i));
        else if (characters(option) > size)
            faults << QStringLiteral("вариант %1 длиннее %2 символов (%3)")
                          .arg(letterAt(i))
                          .arg(size)
                          .arg(characters(option));
    }
    if (draft.right.isEmpty())
        faults << QStringLiteral("не отмечен верный ответ");
    else if (draft.right.size() > 1)
        faults << QStringLiteral("верных ответов: %1, а нужен ровно один").arg(draft.right.size());
    return faults;
}

// The place where the four readers deliver. Questions and problems pile up in the order they are
// met, and a reader may call take() and refuse() any number of times before read() asks for
// done().
class Collector
{
public:
    // Takes the question when it fits, else says why not; never a part of it.
    void take(const Draft &draft)
    {
        const QStringList faults = faultsOf(draft);
        if (!faults.isEmpty()) {
            refuse(draft.line, faults.join(QLatin1String("; ")));
            return;
        }
        // From here on the draft is known to have four options and one right index, so the
        // indexing below stays in range. The number stays 0 and the fifth option empty.
        QuestionRecord record;
        record.setValue(Field::Vopros, draft.text);
        for (int i = 0; i < kOptions; ++i)
            record.setValue(Field(int(Field::OtvetA) + i), draft.options[i]);
        record.setValue(Field::Otvet, QString(letterAt(draft.right.first())));
        m_reading.questions.append(record);
    }
    void refuse(int line, const QString &reason) { m_reading.problems.append({line, reason}); }
    Reading done()
    {
        // A file that gave neither a question nor a problem, such as a GIFT file with nothing but
        // a category line, gets a problem of its own, so an empty result always comes with a
        // reason.
        if (m_reading.questions.isEmpty() && m_reading.problems.isEmpty())
            refuse(1, QStringLiteral("в файле нет ни одного вопроса"));
        return m_reading;
    }

private:
    Reading m_reading;
};

bool isUtf16(const QByteArray &bytes)
{
    // Goes by the byte order mark alone, in either byte order.
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// ---- Lines of a text file ----

struct Line
{
    int number = 0;
    QString text;
    // Not UTF-8 text: bytes of another encoding, or binary data.
    bool bad = false;
};

// The lines of a file in UTF-8, with or without a byte order mark, CRLF or LF. Each line is
// decoded by itself, so that bytes of another encoding spoil only the question they are in.
QList<Line> linesOf(const QByteArray &bytes)
{
    QByteArrayView rest(bytes);
    if (rest.startsWith(kBom))
        rest = rest.sliced(kBom.size());
    QList<Line> lines;
    int number = 0;
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView piece = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (piece.endsWith('\r'))
            piece.chop(1);
        // A new stateless decoder for each line: a character cut off at the end of a line counts
        // as an error there and leaves nothing behind for the next line.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        Line line;
        line.number = ++number;
        line.text = utf8(piece);
        // A zero byte is valid UTF-8, so the decoder reports no error for it and it has to be
        // looked for separately.
        line.bad = utf8.hasError() || piece.contains('\0');
        lines.append(line);
    }
    return lines;
}

QString badBytes()
{
    return QStringLiteral("в строке байты не в кодировке UTF-8 или двоичные данные; сохраните "
                          "файл в UTF-8");
}

// ---- GIFT ----

// Where `what` starts at or after `from`, outside a backslash escape; -1 when nowhere.
qsizetype findUnescaped(const QString &text, QStringView what, qsizetype from)
{
    // Steps over a backslash together with the character after it, whatever that is. In "a\}b}"
    // the brace at 2 is passed over, and a search for "}" gives 4.
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == u'\\') {
            ++i;
            continue;
        }
        if (QStringView(text).sliced(i).startsWith(what))
            return i;
    }
    return -1;
}

// The signs GIFT gives a meaning; a backslash before one, or before a backslash, makes it text.
const QString kGiftSigns = QStringLiteral("~=#{}:");

QString giftUnescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only the known escapes are resolved: "\=" becomes "=", a doubled backslash becomes one,
        // and "\n" becomes a line break. Before any other character, as in "\d", or at the end of
        // the text, the backslash stays as it is.
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
            if (next == u'\\' || kGiftSigns.contains(next)) {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The reverse of giftUnescape(). Since the backslash itself is escaped, a text that holds a
// backslash followed by the letter n comes back as those two characters and not as a line break.
QString giftEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // A raw line break could leave an empty line inside the text, and readGift() ends a
        // question at an empty line.
        if (c == u'\n') {
            out += QLatin1String("\\n");
            continue;
        }
        if (c == u'\\' || kGiftSigns.contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

QString giftText(const QString &raw, bool html)
{
    // Unescaping has to come before the HTML is read, because GIFT signs are escaped inside the
    // markup too: "&\#171;" must have become "&#171;" by the time plainFromHtml() looks for
    // entities.
    const QString text = giftUnescape(raw);
    return (html ? BankFormats::plainFromHtml(text) : text).trimmed();
}

// Reads the answers between the braces into the draft; the reason when they do not make a
// question of one right option among several.
QString giftAnswers(const QString &section, bool html, Draft &draft)
{
    // Returns at the first reason found. The last loop may have filled part of the draft by then,
    // so the caller may use the draft only when the returned text is empty.
    QString body = section;
    // The general feedback is cut off first, because the tests below judge what is left:
    // "{####note}" then counts as empty braces and not as a numerical question that starts with #.
    const qsizetype general = findUnescaped(body, u"####", 0);
    if (general >= 0)
        body.truncate(general);
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("вопрос-эссе: в скобках {} нет вариантов ответа");
    if (trimmed.startsWith(u'#'))
        return QStringLiteral("числовой вопрос {#…}, а не выбор одного из четырёх вариантов");
    // The feedback is left out of the comparison, so "{T#Right}" is recognised as a true/false
    // question just like "{T}".
    const qsizetype feedback = findUnescaped(trimmed, u"#", 0);
    static const QStringList kTrueFalse{"T", "TRUE", "F", "FALSE"};
    if (kTrueFalse.contains((feedback < 0 ? trimmed : trimmed.left(feedback)).trimmed().toUpper()))
        return QStringLiteral("вопрос «верно/неверно», а не выбор одного из четырёх вариантов");

    // Each mark opens an answer that runs to the next mark or to the end of the section. An
    // escaped mark does not count. The offsets belong to body, not to trimmed, and are good for
    // body only.
    QList<qsizetype> marks;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == u'\\')
            ++i;
        else if (body.at(i) == u'=' || body.at(i) == u'~')
            marks.append(i);
    }
    // The test for an empty list has to stay in front, as first() needs an element. Text before
    // the first mark would belong to no answer, so it refuses the question.
    if (marks.isEmpty() || !body.left(marks.first()).trimmed().isEmpty())
        return QStringLiteral("ответ в скобках начинается не со знака = (верный) или ~ (неверный)");

    struct Answer
    {
        bool right;
        QString weight;
        QString text;
    };
    QList<Answer> answers;
    bool anyWrongMark = false;
    bool matching = false;
    for (qsizetype k = 0; k < marks.size(); ++k) {
        const qsizetype start = marks[k] + 1;
        const qsizetype end = k + 1 < marks.size() ? marks[k + 1] : body.size();
        // Takes the answer apart from the front. For "=%100%Paris#Yes" the chunk is
        // "%100%Paris#Yes"; the weight "100" comes off first, then the feedback from # on, and
        // "Paris" is left.
        QString chunk = body.mid(start, end - start).trimmed();
        Answer answer{body.at(marks[k]) == u'=', QString(), QString()};
        // Looks at the signs alone and not at the weights: a section whose marks are all = is a
        // short-answer or matching question in GIFT, and it takes at least one ~ to make it a
        // choice.
        anyWrongMark = anyWrongMark || !answer.right;
        if (chunk.startsWith(u'%')) {
            const qsizetype close = chunk.indexOf(u'%', 1);
            if (close < 0)
                return QStringLiteral("у веса ответа нет закрывающего знака %");
            answer.weight = chunk.mid(1, close - 1).trimmed();
            chunk = chunk.mid(close + 1);
        }
        const qsizetype hash = findUnescaped(chunk, u"#", 0);
        if (hash >= 0)
            chunk.truncate(hash);
        matching = matching || findUnescaped(chunk, u"->", 0) >= 0;
        answer.text = giftText(chunk.trimmed(), html);
        answers.append(answer);
    }
    if (!anyWrongMark)
        return matching ? QStringLiteral("вопрос на соответствие (=… -> …), а не выбор одного из "
                                         "четырёх вариантов")
                        : QStringLiteral("вопрос с кратким ответом (все ответы со знаком =), а не "
                                         "выбор одного из четырёх вариантов");

    for (qsizetype k = 0; k < answers.size(); ++k) {
        const Answer &answer = answers[k];
        // A weight overrules the sign: "~%100%" is right and "=%0%" is wrong. Any other positive
        // weight, such as 50, stands for a partly right answer and refuses the question.
        bool right = answer.right;
        if (!answer.weight.isEmpty()) {
            bool ok = false;
            const double weight = answer.weight.toDouble(&ok);
            if (!ok)
                return QStringLiteral("вес ответа %%1% — не число").arg(answer.weight);
            // The weight is a floating-point number read from text, so it is compared with a
            // tolerance: 99.9999999 still counts as 100.
            if (std::abs(weight - 100) < 1e-6)
                right = true;
            else if (weight <= 0)
                right = false;
            else
                return QStringLiteral("ответ с весом %%1%: у вопроса нет одного верного ответа")
                    .arg(answer.weight);
        }
        // Options are added in the order of the answers, which is what makes k the right index for
        // draft.right.
        draft.options.append(answer.text);
        if (right)
            draft.right.append(int(k));
    }
    return QString();
}

// One question: the lines between blank lines, comments left out.
void giftBlock(const QList<Line> &block, Collector &out)
{
    const int first = block.first().number;
    // One unreadable line refuses the whole block, because a question with part of its text lost
    // must not be taken. The line reported is the bad one, not the first of the block.
    for (const Line &line : block) {
        if (line.bad) {
            out.refuse(line.number, badBytes());
            return;
        }
    }
    // The lines are joined into one text, since a question may run over several of them, and
    // starts notes the offset at which each begins.
    QString raw;
    QList<qsizetype> starts;
    for (const Line &line : block) {
        if (!raw.isEmpty())
            raw += u'\n';
        starts.append(raw.size());
        raw += line.text;
    }
    // Finds the file's line for an offset in raw: it is the last one that starts at or before the
    // offset. With lines "ab" and "cd" the starts are 0 and 3, so offset 4 falls in the second.
    // The number is read from the block and not counted, because comment lines have been left out
    // of it.
    const auto lineAt = [&](qsizetype offset) {
        const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
        return block[qsizetype(after - starts.begin()) - 1].number;
    };
    const auto skipSpace = [&raw](qsizetype from) {
        while (from < raw.size() && raw.at(from).isSpace())
            ++from;
        return from;
    };

    qsizetype pos = skipSpace(0);
    if (QStringView(raw).sliced(pos).startsWith(u"$CATEGORY:"))
        return; // a category carries no question
    if (QStringView(raw).sliced(pos).startsWith(u"::")) {
        // The title is passed over and not kept. The search skips escapes, so an escaped colon
        // inside the title does not end it.
        const qsizetype end = findUnescaped(raw, u"::", pos + 2);
        if (end < 0) {
            out.refuse(first, QStringLiteral("название вопроса не закрыто: нет второго «::»"));
            return;
        }
        pos = skipSpace(end + 2);
    }
    bool html = false;
    // At most one marker is taken. Only [html] changes how the texts are read; the other three are
    // just stepped over.
    for (const QLatin1String marker : {QLatin1String("[html]"), QLatin1String("[moodle]"),
                                       QLatin1String("[plain]"), QLatin1String("[markdown]")}) {
        if (QStringView(raw).sliced(pos).startsWith(marker, Qt::CaseInsensitive)) {
            html = marker == QLatin1String("[html]");
            pos += marker.size();
            break;
        }
    }

    // The order of the brace checks gives each failure its own reason: a closing brace too early,
    // no braces at all, one left open, one inside the answers, and a second pair after them. When
    // all have passed, one unescaped pair is left from pos on.
    const qsizetype open = findUnescaped(raw, u"{", pos);
    const qsizetype stray = findUnescaped(raw, u"}", pos);
    if (stray >= 0 && (open < 0 || stray < open)) {
        out.refuse(lineAt(stray), QStringLiteral("закрывающая скобка «}» без открывающей; в "
                                                 "тексте её пишут как \\}"));
        return;
    }
    if (open < 0) {
        out.refuse(first, QStringLiteral("нет скобок {} с вариантами ответа: это описание, а не "
                                         "вопрос"));
        return;
    }
    const qsizetype close = findUnescaped(raw, u"}", open + 1);
    if (close < 0) {
        out.refuse(lineAt(open), QStringLiteral("фигурная скобка «{» не закрыта"));
        return;
    }
    const qsizetype inner = findUnescaped(raw, u"{", open + 1);
    // An opening brace beyond the closing one is not nested but starts a second block, which the
    // next check reports.
    if (inner >= 0 && inner < close) {
        out.refuse(lineAt(inner), QStringLiteral("скобка «{» внутри ответов; в тексте её пишут "
                                                 "как \\{"));
        return;
    }
    const qsizetype nextOpen = findUnescaped(raw, u"{", close + 1);
    const qsizetype nextClose = findUnescaped(raw, u"}", close + 1);
    if (nextOpen >= 0 || nextClose >= 0) {
        // Reports whichever brace comes first. An absent one is -1, so the smaller offset means
        // something only when both are there.
        const qsizetype again = nextOpen < 0    ? nextClose
                                : nextClose < 0 ? nextOpen
                                                : std::min(nextOpen, nextClose);
        out.refuse(lineAt(again), QStringLiteral("у вопроса второй блок ответов в скобках {}"));
        return;
    }

    Draft draft;
    draft.line = first;
    // Text after the answers makes the answers a missing word, as Moodle shows it.
    const QString after = raw.mid(close + 1);
    // Text on both sides of the braces leaves a visible gap: "The {=cat ~dog} sat" becomes the
    // question "The _____ sat".
    draft.text = after.trimmed().isEmpty()
                     ? giftText(raw.mid(pos, open - pos), html)
                     : giftText(raw.mid(pos, open - pos) + QLatin1String("_____") + after, html);
    const QString refusal = giftAnswers(raw.mid(open + 1, close - open - 1), html, draft);
    if (!refusal.isEmpty())
        out.refuse(first, refusal);
    else
        out.take(draft);
}

// Splits the file into blocks at blank lines and gives each to giftBlock(). Comment lines are
// dropped before the test for a blank line, so a comment in the middle of a question does not end
// it.
void readGift(const QList<Line> &lines, Collector &out)
{
    QList<Line> block;
    for (const Line &line : lines) {
        const QString trimmed = line.text.trimmed();
        if (trimmed.startsWith(QLatin1String("//")))
            continue;
        // A line with bad bytes is not taken for a blank one; it goes into the block, where
        // giftBlock() refuses it by its number.
        if (trimmed.isEmpty() && !line.bad) {
            if (!block.isEmpty())
                giftBlock(block, out);
            block.clear();
            continue;
        }
        block.append(line);
    }
    // The file need not end with a blank line, so the last block is handed over here.
    if (!block.isEmpty())
        giftBlock(block, out);
}

// ---- Aiken ----

// An option: a capital letter, '.' or ')', a space. The Cyrillic А, В and С pass for the Latin
// letters they look like, as a Russian keyboard types them.
const QRegularExpression kAikenOption(QStringLiteral("^([A-ZАВС])[.)](?:\\s+(.*))?$"));
// The order the option letters must follow; readAiken() compares the letters it has met with the
// beginning of this text.
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QRegularExpression kAikenAnswer(QStringLiteral("^ANSWER:\\s*(.*)$"),
                                      QRegularExpression::CaseInsensitiveOption);

// Walks through the lines with at most one question open. With none open, a line starts one; then
// come further question text, the options and at last the ANSWER: line, which closes it. A
// question that breaks off is refused through drop(), and reading goes on.
void readAiken(const QList<Line> &lines, Collector &out)
{
    struct Pending
    {
        Draft draft;
        // The option letters in the order met, one for each entry of draft.options, with Cyrillic
        // look-alikes already made Latin.
        QString letters;
        bool bad = false;
        int badLine = 0;
    };
    std::optional<Pending> question;
    // Refuses the open question and closes it, so it may be called only while there is one.
    // Unreadable bytes outrank the given reason, because they may be why the question looks
    // incomplete.
    const auto drop = [&](const QString &reason) {
        if (question->bad)
            out.refuse(question->badLine, badBytes());
        else
            out.refuse(question->draft.line, reason);
        question.reset();
    };
    const auto start = [&](const Line &line) {
        question.emplace();
        question->draft.line = line.number;
        question->draft.text = line.text.trimmed();
        question->bad = line.bad;
        question->badLine = line.number;
    };

    for (const Line &line : lines) {
        const QString text = line.text.trimmed();
        if (text.isEmpty() && !line.bad) {
            // A question yet without options ends at a blank line; options may be spaced out.
            if (question && question->draft.options.isEmpty())
                drop(QStringLiteral("нет вариантов ответа «A. …» и строки ANSWER:"));
            continue;
        }
        if (!question) {
            if (kAikenAnswer.match(text).hasMatch())
                out.refuse(line.number, QStringLiteral("строка ANSWER: без вопроса перед ней"));
            else
                start(line); // the question's own line, even if it looks like an option
            continue;
        }
        // Only the first bad line is remembered, as that is the one reported.
        if (line.bad && !question->bad) {
            question->bad = true;
            question->badLine = line.number;
        }
        const QRegularExpressionMatch answer = kAikenAnswer.match(text);
        if (answer.hasMatch()) {
            // The question is copied and closed before the checks, so each way out of this branch
            // leaves the reader ready for a new one.
            Pending done = *question;
            question.reset();
            if (done.bad) {
                out.refuse(done.badLine, badBytes());
                continue;
            }
            Draft draft = done.draft;
            const QString given = answer.captured(1).trimmed();
            // answerLetter() knows A to D and their look-alikes; any other answer is just made
            // upper case. With five options "ANSWER: e" therefore finds the fifth, and the
            // question is refused for its number of options and not for its letter.
            const QString letter = answerLetter(given).value_or(given.toUpper());
            const qsizetype at = letter.size() == 1 ? done.letters.indexOf(letter) : -1;
            // The bank letters the options by position, so in a list lettered A, C, B the option B
            // would be stored as C. Such a list is refused before the position is used.
            if (done.letters != kAlphabet.left(done.letters.size())) {
                out.refuse(draft.line, QStringLiteral("варианты ответа идут не по порядку букв "
                                                      "A, B, C, D (%1)")
                                           .arg(done.letters));
                continue;
            }
            if (at < 0) {
                out.refuse(draft.line, QStringLiteral("в строке ANSWER: «%1» — не буква одного из "
                                                      "вариантов ответа")
                                           .arg(given));
                continue;
            }
            draft.right.append(int(at));
            out.take(draft);
            continue;
        }
        const QRegularExpressionMatch option = kAikenOption.match(text);
        if (option.hasMatch()) {
            // An option without text, such as "A." alone, is still added, so that options and
            // letters stay in step; faultsOf() reports it as empty.
            question->draft.options.append(option.captured(2).trimmed());
            // Storing the Latin letter for a look-alike lets the order check and the search for
            // the answer compare like with like. Letters after D stay as they were typed.
            question->letters += answerLetter(option.captured(1)).value_or(option.captured(1));
            continue;
        }
        if (question->draft.options.isEmpty()) {
            // Aiken keeps a question on one line; a second one is taken as a line break.
            question->draft.text += u'\n' + text;
            continue;
        }
        // Some other line after the options means that the ANSWER: line is missing. The line is
        // not lost with the refused question but starts the next one.
        drop(QStringLiteral("после вариантов ответа нет строки ANSWER: с буквой верного ответа"));
        start(line);
    }
    // A question still open at the end of the file has had no ANSWER: line; the reason depends on
    // whether any option was met.
    if (question)
        drop(question->draft.options.isEmpty()
                 ? QStringLiteral("нет вариантов ответа «A. …» и строки ANSWER:")
                 : QStringLiteral(
                       "после вариантов ответа нет строки ANSWER: с буквой верного ответа"));
}

// A text as one Aiken line: the format keeps a question and each option on one line, so a line
// break becomes a space.
QString aikenLine(const QString &text)
{
    // Only '\n' has to be replaced, because Writer::add() has already passed the text through
    // unixLines().
    QString line = text;
    line.replace(u'\n', u' ');
    return line.trimmed();
}

// ---- Moodle XML ----

QString typeName(const QString &type)
{
    static const QHash<QString, QString> kNames{
        {"truefalse", "«верно/неверно»"},
        {"shortanswer", "«короткий ответ»"},
        {"essay", "«эссе»"},
        {"matching", "«на соответствие»"},
        {"numerical", "«числовой ответ»"},
        {"description", "«описание»"},
        {"cloze", "«вложенные ответы»"},
        {"calculated", "«вычисляемый»"},
        {"calculatedsimple", "«простой вычисляемый»"},
        {"calculatedmulti", "«вычисляемый с выбором»"},
        {"ddwtos", "«перетаскивание в текст»"},
        {"gapselect", "«выбор пропущенных слов»"},
        {"randomsamatch", "«случайный на соответствие»"},
        {"random", "«случайный»"},
    };
    // A type that is not in the table is shown by its own name, so the refusal stays readable for
    // it too.
    const QString name = kNames.value(type);
    return name.isEmpty() ? QStringLiteral("«%1»").arg(type)
                          : QStringLiteral("%1 (%2)").arg(name, type);
}

// The text of the <text> child of the current element.
QString textChild(QXmlStreamReader &xml)
{
    QString text;
    // Runs to the end of the current element and skips its other children, so that the caller's
    // loop goes on with the next sibling. Leaving at the first match would make that loop continue
    // inside this element.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"text")
            text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            xml.skipCurrentElement();
    }
    return text;
}

QString xmlText(const QString &text, const QString &format)
{
    // Only "html" is converted. Other formats, among them "plain_text" and "moodle_auto_format",
    // pass through unchanged.
    return format == u"html" ? BankFormats::plainFromHtml(text) : text;
}

void readXmlQuestion(QXmlStreamReader &xml, Collector &out)
{
    // Taken before anything more is read, because the reader's line moves on; a refusal decided at
    // the end of the question still names its beginning.
    const int line = int(xml.lineNumber());
    const QString type = xml.attributes().value(QLatin1String("type")).toString();
    if (type != u"multichoice") {
        // The element is skipped to its end before the return, where readXml() expects the reader
        // to be. A category is no question and is passed over silently, and a markup error is left
        // for readXml(), so that it is reported once.
        xml.skipCurrentElement();
        if (!xml.hasError() && type != u"category")
            out.refuse(line, QStringLiteral("вопрос типа %1, а не выбор одного из четырёх "
                                            "вариантов")
                                 .arg(typeName(type)));
        return;
    }

    struct Answer
    {
        QString fraction;
        QString format;
        QString text;
    };
    // As Moodle takes them: the text's format when none is given, answers in the text's format.
    QString textFormat = QStringLiteral("moodle_auto_format");
    QString text;
    QList<Answer> answers;
    // Stands for a file that has no such element; one that is present but empty counts as several
    // answers below.
    QString single = QStringLiteral("true");
    while (xml.readNextStartElement()) {
        if (xml.name() == u"questiontext") {
            if (xml.attributes().hasAttribute(QLatin1String("format")))
                textFormat = xml.attributes().value(QLatin1String("format")).toString();
            text = textChild(xml);
        } else if (xml.name() == u"answer") {
            Answer answer;
            answer.fraction = xml.attributes().value(QLatin1String("fraction")).toString();
            answer.format = xml.attributes().hasAttribute(QLatin1String("format"))
                                ? xml.attributes().value(QLatin1String("format")).toString()
                                : QString();
            answer.text = textChild(xml);
            answers.append(answer);
        } else if (xml.name() == u"single") {
            single = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return; // the reader's error is the problem; nothing of this question is taken

    if (single.isEmpty() || single.compare(u"false", Qt::CaseInsensitive) == 0 || single == u"0") {
        out.refuse(line, QStringLiteral("вопрос с выбором нескольких ответов "
                                        "(<single>false</single>)"));
        return;
    }
    Draft draft;
    draft.line = line;
    draft.text = xmlText(text, textFormat);
    // The answers are judged only after the whole element has been read, so an answer placed
    // before the question text still gets that text's format.
    for (qsizetype k = 0; k < answers.size(); ++k) {
        const Answer &answer = answers[k];
        bool ok = true;
        // A missing or blank fraction counts as 0, that is, as a wrong answer.
        const double fraction =
            answer.fraction.trimmed().isEmpty() ? 0 : answer.fraction.trimmed().toDouble(&ok);
        if (!ok) {
            out.refuse(line,
                       QStringLiteral("fraction=\"%1\" у ответа — не число").arg(answer.fraction));
            return;
        }
        // Zero and negative fractions mark wrong answers. A positive one other than 100, such as
        // 33.33333, refuses the question, so after this test a positive fraction can only mean the
        // right answer.
        if (fraction > 0 && std::abs(fraction - 100) >= 1e-6) {
            out.refuse(line, QStringLiteral("ответ с частичной оценкой fraction=\"%1\": у вопроса "
                                            "нет одного верного ответа")
                                 .arg(answer.fraction));
            return;
        }
        if (fraction > 0)
            draft.right.append(int(k));
        draft.options.append(
            xmlText(answer.text, answer.format.isEmpty() ? textFormat : answer.format));
    }
    out.take(draft);
}

void readXml(const QByteArray &bytes, Collector &out)
{
    // QXmlStreamReader fetches no external entity; internal ones would be expanded, so a file
    // that declares any is refused before its content is read.
    QXmlStreamReader xml(bytes);
    // This loop sees the document type and the first element, and the loop inside consumes the
    // quiz. A markup error ends both; questions taken before it stay taken, and the error is added
    // as a problem after the loop.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.tokenType() == QXmlStreamReader::DTD) {
            if (!xml.entityDeclarations().isEmpty() ||
                xml.text().contains(u"<!ENTITY", Qt::CaseInsensitive)) {
                out.refuse(int(xml.lineNumber()),
                           QStringLiteral("в файле объявлены сущности XML (<!ENTITY>); такой файл "
                                          "не читается"));
                return;
            }
        } else if (xml.tokenType() == QXmlStreamReader::StartElement) {
            if (xml.name() != u"quiz") {
                out.refuse(int(xml.lineNumber()),
                           QStringLiteral("это не файл Moodle XML: первый элемент <%1>, а не "
                                          "<quiz>")
                               .arg(xml.name()));
                return;
            }
            while (xml.readNextStartElement()) {
                if (xml.name() == u"question")
                    readXmlQuestion(xml, out);
                else
                    xml.skipCurrentElement();
            }
        }
    }
    if (xml.hasError())
        out.refuse(int(xml.lineNumber()),
                   QStringLiteral("нарушена разметка XML (%1); дальше файл не читается")
                       .arg(xml.errorString()));
}

// What XML 1.0 may hold: a text of another program may have control characters it may not.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one valid character and is kept whole, while a lone half is dropped.
        // The test below drops '\r' as well, which add() has already turned into '\n'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate() || c == QChar(0xFFFE) || c == QChar(0xFFFF) ||
                   (c.unicode() < 0x20 && c != u'\t' && c != u'\n')) {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

// ---- CSV ----

// A Russian spreadsheet program saves CSV in Windows-1251 unless told UTF-8: a file that is not
// UTF-8 throughout is taken for Windows-1251.
std::optional<QString> csvText(const QByteArray &bytes)
{
    // With the mark the encoding is settled, and Windows-1251 is not tried.
    if (bytes.startsWith(kBom))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(kBom.size()));
    // UTF-8 has to be tried first. Nearly any bytes can be decoded as Windows-1251, so the other
    // order would turn UTF-8 text into wrong letters without an error.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Windows-1251 is not among the encodings Qt has built in, so the decoder may come out
    // invalid.
    QStringDecoder cp1251("windows-1251", QStringConverter::Flag::Stateless);
    if (!cp1251.isValid())
        return std::nullopt;
    return QString(cp1251(bytes));
}

struct Row
{
    // The line the row starts on; a quoted field can carry the row over several more.
    int line = 0;
    QStringList fields;
    bool unclosed = false;
};

// The row that starts at `at`: fields split by ';', a field in double quotes may hold ';',
// line breaks and doubled quotes. Moves `at` and `line` past it.
Row csvRow(const QString &text, qsizetype &at, int &line)
{
    // Start is the beginning of a field, the only state in which a quote opens a quoted field, and
    // AfterQuote follows the closing quote. The row a;"b;""c""";d gives three fields: a, then
    // b;"c", then d.
    enum class State { Start, Plain, Quoted, AfterQuote };
    Row row;
    row.line = line;
    QString field;
    State state = State::Start;
    const auto lineEnd = [&] {
        // Steps over one line break, with CRLF taken as one, and counts it. It also serves breaks
        // inside quotes, so line numbers stay right after a field of several lines.
        at += text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 1;
        ++line;
    };
    while (at < text.size()) {
        const QChar c = text.at(at);
        const bool breaks = c == u'\n' || c == u'\r';
        // Handled before the separators, because inside quotes ';' and line breaks are part of the
        // text.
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
    // Reached when the text ends without a final line break. The last field is added here as it is
    // at a line break, so "a;" gives two fields either way, the second one empty.
    row.unclosed = state == State::Quoted;
    row.fields.append(field);
    return row;
}

void readCsv(const QByteArray &bytes, Collector &out)
{
    const std::optional<QString> decoded = csvText(bytes);
    if (!decoded) {
        out.refuse(1, QStringLiteral("файл не в UTF-8, а кодировки Windows-1251 эта система не "
                                     "знает; сохраните файл в UTF-8"));
        return;
    }
    const QString &text = *decoded;
    qsizetype at = 0;
    int line = 1;
    bool first = true;
    while (at < text.size()) {
        // Kept in case the row's quote is never closed and the reading has to go back.
        const qsizetype rowStart = at;
        const Row row = csvRow(text, at, line);
        if (row.unclosed) {
            out.refuse(row.line, QStringLiteral("кавычка не закрыта до конца файла"));
            // The rest is read again from the next line, so that the rows after still count.
            const qsizetype next = text.indexOf(u'\n', rowStart);
            if (next < 0)
                break;
            at = next + 1;
            line = row.line + 1;
            continue;
        }
        QStringList fields = row.fields;
        // Rows of empty cells, such as ";;;;;", are passed over before the header test, so they do
        // not use up the flag for the first row.
        if (std::all_of(fields.cbegin(), fields.cend(),
                        [](const QString &f) { return f.trimmed().isEmpty(); }))
            continue;
        // Only the first row with content can be the header, and the flag is cleared whether it is
        // or not. In a file without a header that row goes on as a question.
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
        // Past this test there are six fields, as the indexing below needs. The loop above stops
        // cutting at six, so a row with an empty answer cell is refused for its letter and not for
        // its length.
        if (fields.size() != kCsvHeader.size()) {
            out.refuse(row.line, QStringLiteral("полей в строке: %1, а нужно шесть, через точку с "
                                                "запятой: %2")
                                     .arg(fields.size())
                                     .arg(kCsvHeader.join(u';')));
            continue;
        }
        const QString given = fields[5].trimmed();
        const std::optional<QString> letter = answerLetter(given);
        if (!letter) {
            out.refuse(row.line,
                       QStringLiteral("правильный ответ «%1» — не буква A, B, C или D").arg(given));
            continue;
        }
        Draft draft;
        draft.line = row.line;
        draft.text = fields[0];
        draft.options = fields.mid(1, kOptions);
        draft.right.append(int(kLetters.indexOf(*letter)));
        out.take(draft);
    }
}

QString csvField(const QString &text)
{
    // The text is put in quotes whether it needs them or not, so ';', quotes and line breaks
    // inside it come back through csvRow() as they were.
    QString quoted = text;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

// ---- HTML ----

char32_t namedEntity(const QString &name)
{
    static const QHash<QString, char32_t> kEntities{
        {"amp", U'&'},         {"lt", U'<'},        {"gt", U'>'},        {"quot", U'"'},
        {"apos", U'\''},       {"nbsp", U'\u00A0'}, {"shy", U'\u00AD'},  {"laquo", U'«'},
        {"raquo", U'»'},       {"ldquo", U'“'},     {"rdquo", U'”'},     {"bdquo", U'„'},
        {"lsquo", U'‘'},       {"rsquo", U'’'},     {"sbquo", U'‚'},     {"ndash", U'–'},
        {"mdash", U'—'},       {"hellip", U'…'},    {"minus", U'−'},     {"times", U'×'},
        {"divide", U'÷'},      {"plusmn", U'±'},    {"deg", U'°'},       {"le", U'≤'},
        {"ge", U'≥'},          {"ne", U'≠'},        {"asymp", U'≈'},     {"infin", U'∞'},
        {"sup2", U'²'},        {"sup3", U'³'},      {"frac12", U'½'},    {"frac14", U'¼'},
        {"frac34", U'¾'},      {"middot", U'·'},    {"bull", U'•'},      {"copy", U'©'},
        {"reg", U'®'},         {"trade", U'™'},     {"euro", U'€'},      {"sect", U'§'},
        {"para", U'¶'},        {"micro", U'µ'},     {"larr", U'←'},      {"rarr", U'→'},
        {"uarr", U'↑'},        {"darr", U'↓'},      {"harr", U'↔'},      {"prime", U'′'},
        {"thinsp", U'\u2009'}, {"ensp", U'\u2002'}, {"emsp", U'\u2003'}, {"numero", U'№'},
    };
    // Names are matched with their case. An unknown one gives 0, a value no entry has, and
    // entityAt() then reports no entity.
    return kEntities.value(name, 0);
}

// The character an entity at `at` ("&name;", "&#NNN;", "&#xHH;") stands for, and its length;
// nothing when it is not one.
std::optional<std::pair<char32_t, qsizetype>> entityAt(const QString &html, qsizetype at)
{
    const qsizetype end = html.indexOf(u';', at + 1);
    // An "&" with no ';' close behind it is ordinary text; the limit keeps a long stretch of text
    // from being taken for a name.
    if (end < 0 || end - at > 32)
        return std::nullopt;
    const QString name = html.mid(at + 1, end - at - 1);
    char32_t code = 0;
    if (name.startsWith(u'#')) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
        const uint value = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        // Zero, surrogates and numbers past U+10FFFF are not accepted as characters, so such an
        // entity stays in the text as written.
        if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return std::nullopt;
        code = value;
    } else {
        code = namedEntity(name);
    }
    if (code == 0)
        return std::nullopt;
    // The length covers both the "&" and the ';': "&#x2014;" gives U+2014 and 8, which takes the
    // caller just past it.
    return std::pair{code, end + 1 - at};
}

// Where the tag that starts at `at` ends ('>'), quoted attribute values skipped; -1 when it
// does not.
qsizetype tagEnd(const QString &html, qsizetype at)
{
    // Null outside a quoted value, else the quote that will end it. It keeps the first '>' in <a
    // title="x > y"> from ending the tag.
    QChar quote;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i;
        }
    }
    return -1;
}

QString tagName(const QString &html, qsizetype at)
{
    // The slash is skipped, so an opening and a closing tag give the same name. A declaration such
    // as <!DOCTYPE html> gives an empty name, since '!' is not a letter.
    qsizetype i = at + 1;
    if (i < html.size() && html.at(i) == u'/')
        ++i;
    QString name;
    while (i < html.size() && html.at(i).isLetterOrNumber())
        name += html.at(i++);
    return name.toLower();
}

} // namespace

namespace BankFormats {

// named() finds a format by comparing with these names, so a new format needs a case here and a
// place in the list there.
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
    return QString();
}

std::optional<Format> named(const QString &name)
{
    for (const Format format : {Format::Gift, Format::Aiken, Format::MoodleXml, Format::Csv}) {
        if (name.compare(nameOf(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

std::optional<Format> ofFile(const QString &fileName, const QByteArray &bytes)
{
    // The ending decides, and the content is looked at only for .txt: a line that begins with
    // "ANSWER:" makes it Aiken, and without one it is read as GIFT.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"gift")
        return Format::Gift;
    if (suffix == u"xml")
        return Format::MoodleXml;
    if (suffix == u"csv")
        return Format::Csv;
    if (suffix != u"txt")
        return std::nullopt;
    for (const Line &line : linesOf(bytes)) {
        if (line.text.trimmed().startsWith(QLatin1String("ANSWER:"), Qt::CaseInsensitive))
            return Format::Aiken;
    }
    return Format::Gift;
}

Reading read(Format format, const QByteArray &bytes)
{
    Collector out;
    // Serves the test for an empty file only. The readers get the bytes with their mark, which
    // linesOf() strips and csvText() uses to settle the encoding.
    const QByteArray content = bytes.startsWith(kBom) ? bytes.mid(kBom.size()) : bytes;
    if (content.trimmed().isEmpty()) {
        out.refuse(1, QStringLiteral("файл пуст"));
        return out.done();
    }
    // XML is let through, because its reader finds out the encoding by itself.
    if (format != Format::MoodleXml && isUtf16(bytes)) {
        out.refuse(1, QStringLiteral("файл в кодировке UTF-16; сохраните его в UTF-8"));
        return out.done();
    }
    switch (format) {
    case Format::Gift:
        readGift(linesOf(bytes), out);
        break;
    case Format::Aiken:
        readAiken(linesOf(bytes), out);
        break;
    case Format::MoodleXml:
        readXml(bytes, out);
        break;
    case Format::Csv:
        readCsv(bytes, out);
        break;
    }
    return out.done();
}

// Gives the reasons why a record cannot be written, or an empty text when it can. The caller has
// to ask before Writer::add(), which checks the same only in an assertion.
QString unfit(const QuestionRecord &record)
{
    Draft draft;
    draft.text = record.value(Field::Vopros);
    for (int i = 0; i < kOptions; ++i)
        draft.options.append(record.value(Field(int(Field::OtvetA) + i)));
    const QString given = record.value(Field::Otvet);
    // An answer in lower case, with spaces around it or typed as a look-alike passes, because
    // add() normalises it in the same way.
    const std::optional<QString> letter = answerLetter(given.trimmed());
    if (!letter)
        return QStringLiteral("правильный ответ «%1» — не буква A, B, C или D").arg(given);
    draft.right.append(int(kLetters.indexOf(*letter)));
    return faultsOf(draft).join(QLatin1String("; "));
}

struct Writer::State
{
    Format format = Format::Gift;
    // Not owned; it must stay open until finish() has been called.
    QIODevice *device = nullptr;
    // Used for Moodle XML only, where it keeps the quiz element open from one add() to the next.
    QXmlStreamWriter xml;
};

// CSV and XML write their opening right here, so the device must already be open for writing.
Writer::Writer(Format format, QIODevice *device) : m_state(std::make_unique<State>())
{
    m_state->format = format;
    m_state->device = device;
    switch (format) {
    case Format::Csv:
        // The byte order mark and CRLF make a Russian spreadsheet program open it as UTF-8.
        device->write(kBom + kCsvHeader.join(u';').toUtf8() + "\r\n");
        break;
    case Format::MoodleXml:
        m_state->xml.setDevice(device);
        m_state->xml.setAutoFormatting(true);
        m_state->xml.setAutoFormattingIndent(2);
        m_state->xml.writeStartDocument();
        m_state->xml.writeStartElement(QStringLiteral("quiz"));
        break;
    case Format::Gift:
    case Format::Aiken:
        break;
    }
}

// Defined here, where State is complete. It does not call finish(), so without that call a Moodle
// XML file would lack its closing quiz tag.
Writer::~Writer() = default;

void Writer::add(const QuestionRecord &record)
{
    Q_ASSERT(unfit(record).isEmpty());
    // Line breaks are made uniform before any escaping, since giftEscape() and aikenLine() handle
    // '\n' only.
    const QString text = unixLines(record.value(Field::Vopros));
    QStringList options;
    for (int i = 0; i < kOptions; ++i)
        options.append(unixLines(record.value(Field(int(Field::OtvetA) + i))));
    const qsizetype right =
        kLetters.indexOf(answerLetter(record.value(Field::Otvet).trimmed()).value_or(QString()));
    const QString title = QStringLiteral("Вопрос %1").arg(record.nomer);
    QIODevice *device = m_state->device;

    switch (m_state->format) {
    case Format::Gift: {
        // [plain]: the text is shown as it is, line breaks included. Leading and trailing
        // spaces do not survive: GIFT trims every text.
        QString out =
            QStringLiteral("::%1::[plain]%2 {\n").arg(giftEscape(title), giftEscape(text));
        // Each line of the block begins with "::", '=', '~' or '}', and breaks inside a text are
        // escaped, so no text can pass for a comment line or end the question early.
        for (int i = 0; i < kOptions; ++i) {
            // GIFT has no escape for '%': a text that starts with one gets its weight written
            // out, so that its own % is not taken for one.
            const QString weight = !options[i].trimmed().startsWith(u'%') ? QString()
                                   : i == right                           ? QStringLiteral("%100%")
                                                                          : QStringLiteral("%0%");
            // A wrong option "%5" goes out as "~%0%%5", from which giftAnswers() reads the weight
            // 0 and the text "%5".
            out += (i == right ? u'=' : u'~') + weight + giftEscape(options[i]) + u'\n';
        }
        out += QLatin1String("}\n\n");
        device->write(out.toUtf8());
        break;
    }
    case Format::Aiken: {
        QString out = aikenLine(text) + u'\n';
        // The letter is filled in first and the text last, so a "%1" inside an option is not taken
        // for a place to fill.
        for (int i = 0; i < kOptions; ++i)
            out += QStringLiteral("%1. %2\n").arg(letterAt(i)).arg(aikenLine(options[i]));
        out += QStringLiteral("ANSWER: %1\n\n").arg(letterAt(int(right)));
        device->write(out.toUtf8());
        break;
    }
    case Format::MoodleXml: {
        // plain_text keeps the text as it is, spaces and line breaks included.
        QXmlStreamWriter &xml = m_state->xml;
        // xmlText() converts "html" only, so readXml() gives texts in this format back unchanged.
        const QString plain = QStringLiteral("plain_text");
        xml.writeStartElement(QStringLiteral("question"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
        xml.writeStartElement(QStringLiteral("name"));
        xml.writeTextElement(QStringLiteral("text"), title);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("questiontext"));
        xml.writeAttribute(QStringLiteral("format"), plain);
        xml.writeTextElement(QStringLiteral("text"), xmlSafe(text));
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("single"), QStringLiteral("true"));
        // The course keeps the options in their order: one may say "all of the above".
        xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
        xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("ABCD"));
        for (int i = 0; i < kOptions; ++i) {
            xml.writeStartElement(QStringLiteral("answer"));
            xml.writeAttribute(QStringLiteral("fraction"),
                               i == right ? QStringLiteral("100") : QStringLiteral("0"));
            xml.writeAttribute(QStringLiteral("format"), plain);
            xml.writeTextElement(QStringLiteral("text"), xmlSafe(options[i]));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        break;
    }
    case Format::Csv: {
        QStringList fields{csvField(text)};
        for (const QString &option : options)
            fields.append(csvField(option));
        fields.append(QString(letterAt(int(right))));
        device->write(fields.join(u';').toUtf8() + "\r\n");
        break;
    }
    }
}

// To be called once, after the last add(). Only XML has something left to close; in the other
// formats each question is complete by itself.
void Writer::finish()
{
    if (m_state->format == Format::MoodleXml) {
        m_state->xml.writeEndElement();
        m_state->xml.writeEndDocument();
    }
}

QByteArray write(Format format, const QList<QuestionRecord> &records)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Opened before the Writer is made, whose constructor writes at once for CSV and XML.
    buffer.open(QIODevice::WriteOnly);
    Writer writer(format, &buffer);
    for (const QuestionRecord &record : records)
        writer.add(record);
    writer.finish();
    return bytes;
}

// Works in two passes. The first drops tags and comments, resolves entities and leaves a mark
// where a browser would break the line; the second settles the marks together with the white
// space. A resolved character goes straight into marked and is not looked at again, so "&lt;b&gt;"
// ends as the text "<b>" and not as a tag.
QString plainFromHtml(const QString &html)
{
    // Marks for what a browser shows as line breaks, resolved with the white space around them.
    constexpr QChar kBreak(0x2028);     // <br>
    // Several in a row make one line break, while each kBreak counts.
    constexpr QChar kParagraph(0x2029); // the start or end of a block
    static const QStringList kBlocks{
        "p",      "div",        "li",      "ul",     "ol",        "dl",      "dt",
        "dd",     "tr",         "h1",      "h2",     "h3",        "h4",      "h5",
        "h6",     "table",      "pre",     "hr",     "section",   "article", "header",
        "footer", "blockquote", "address", "figure", "figcaption"};
    QString marked;
    marked.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html.at(i);
        if (c == u'<' && QStringView(html).sliced(i).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            // A comment that is not closed takes the rest of the text with it.
            i = end < 0 ? html.size() : end + 3;
            continue;
        }
        // A '<' opens a tag only before a letter, '/' or '!', so "x < 5" stays text. If the tag
        // has no end, the '<' is kept as text as well.
        if (c == u'<' && i + 1 < html.size() &&
            (html.at(i + 1).isLetter() || html.at(i + 1) == u'/' || html.at(i + 1) == u'!')) {
            const qsizetype end = tagEnd(html, i);
            if (end >= 0) {
                const QString name = tagName(html, i);
                // Inline tags such as <b> leave no mark, so the text around them joins up; a table
                // cell leaves a space to keep it apart from its neighbour.
                if (name == u"br")
                    marked += kBreak;
                else if (kBlocks.contains(name))
                    marked += kParagraph;
                else if (name == u"td" || name == u"th")
                    marked += u' ';
                // A closing or self-closed tag has no content to skip.
                const bool opening = html.at(i + 1) != u'/' && html.at(end - 1) != u'/';
                i = end + 1;
                if ((name == u"script" || name == u"style") && opening) {
                    // Their content is never shown.
                    const qsizetype close =
                        html.indexOf(QStringLiteral("</%1").arg(name), i, Qt::CaseInsensitive);
                    // Without a complete closing tag the rest of the text counts as content and is
                    // dropped.
                    const qsizetype closeEnd = close < 0 ? -1 : tagEnd(html, close);
                    i = closeEnd < 0 ? html.size() : closeEnd + 1;
                }
                continue;
            }
        }
        if (c == u'&') {
            if (const auto entity = entityAt(html, i)) {
                if (entity->first != U'\u00AD') // a soft hyphen shows nothing
                    marked += QString::fromUcs4(&entity->first, 1);
                i += entity->second;
                continue;
            }
        }
        marked += c;
        ++i;
    }

    QString plain;
    plain.reserve(marked.size());
    // These hold what has been met since the last visible character, and nothing is written until
    // the next one comes. "A <br><br> B" counts two breaks and a space, and gives A and B with two
    // line breaks between them and no space.
    int breaks = 0;
    bool paragraph = false;
    bool space = false;
    for (const QChar c : marked) {
        if (c == kBreak) {
            ++breaks;
        } else if (c == kParagraph) {
            paragraph = true;
        } else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            space = true;
        } else {
            if (!plain.isEmpty()) {
                // A line break outweighs a space, and a paragraph mark adds nothing to the breaks
                // already counted: "<p>A</p> <p>B</p>" gives a single break between A and B.
                if (breaks > 0 || paragraph)
                    plain += QString(u'\n').repeated(std::max(breaks, 1));
                else if (space)
                    plain += u' ';
            }
            // A no-break space counts as visible, so several in a row are kept, each as an
            // ordinary space; only the final trimming removes them at the ends.
            plain += c == QChar(0x00A0) ? QChar(u' ') : c;
            breaks = 0;
            paragraph = false;
            space = false;
        }
    }
    return plain.trimmed();
}

} // namespace BankFormats
