/*
 * Reads GIFT by gathering the lines between blank lines into a block, cutting the block into name,
 * format marker, question text and the part in braces, and splitting that part into answers. The
 * result is a Draft for the Collector to check, or a refusal at the line that tells most.
 * Backslash escapes stay in the text until each piece is cut out, because the searches for signs
 * depend on them; only then is a piece unescaped. Writing does the reverse, escaping the texts so
 * that the same reader gets them back.
 */
#include "giftformat.h"

#include "htmltext.h"

namespace BankFormats {

namespace {

// Where `what` starts at or after `from`, outside a backslash escape; -1 when nowhere.
qsizetype findUnescaped(const QString &text, QStringView what, qsizetype from)
{
    // A backslash takes the next character with it: in `a\{b{` a search for `{` passes index 2 and
    // returns 4. `from` must therefore not point between a backslash and its sign.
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
    // One pass from left to right, so that a doubled backslash followed by n becomes a backslash
    // and an n, not a line break. A backslash before any other character, or at the very end,
    // stays as text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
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

QString giftEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // A real line break inside a text could make a blank line, which would end the question on
        // reading.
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
    // Unescaping comes before the HTML, so that `&\#39;` is a whole entity by the time it is
    // converted. Trimming is last and also takes line breaks that were written as \n at the ends.
    const QString text = giftUnescape(raw);
    return (html ? BankFormats::plainFromHtml(text) : text).trimmed();
}

// Reads the answers between the braces into the draft; the reason when they do not make a
// question of one right option among several.
QString giftAnswers(const QString &section, bool html, Draft &draft)
{
    QString body = section;
    // General feedback goes first, or an = or ~ in it would count as an answer. Braces with
    // nothing else in them are then empty, and the question an essay.
    const qsizetype general = findUnescaped(body, u"####", 0);
    if (general >= 0)
        body.truncate(general);
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("вопрос-эссе: в скобках {} нет вариантов ответа");
    if (trimmed.startsWith(u'#'))
        return QStringLiteral("числовой вопрос {#…}, а не выбор одного из четырёх вариантов");
    const qsizetype feedback = findUnescaped(trimmed, u"#", 0);
    static const QStringList kTrueFalse{"T", "TRUE", "F", "FALSE"};
    // Feedback may follow the word, so `T#Right` is compared as "T".
    if (kTrueFalse.contains((feedback < 0 ? trimmed : trimmed.left(feedback)).trimmed().toUpper()))
        return QStringLiteral("вопрос «верно/неверно», а не выбор одного из четырёх вариантов");

    // Positions are in `body`, not in `trimmed`, because the answers are cut out of `body` below.
    QList<qsizetype> marks;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == u'\\')
            ++i;
        else if (body.at(i) == u'=' || body.at(i) == u'~')
            marks.append(i);
    }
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
    // All answers are gathered before any weight is judged, so that a matching or short-answer
    // question is refused for what it is and not for a weight in it.
    for (qsizetype k = 0; k < marks.size(); ++k) {
        const qsizetype start = marks[k] + 1;
        const qsizetype end = k + 1 < marks.size() ? marks[k + 1] : body.size();
        QString chunk = body.mid(start, end - start).trimmed();
        Answer answer{body.at(marks[k]) == u'=', QString(), QString()};
        anyWrongMark = anyWrongMark || !answer.right;
        if (chunk.startsWith(u'%')) {
            const qsizetype close = chunk.indexOf(u'%', 1);
            if (close < 0)
                return QStringLiteral("у веса ответа нет закрывающего знака %");
            // For `~%50%text` the closing sign is at 3, which gives the weight "50" and leaves
            // "text". Only the first pair is a weight: `%0%%x` leaves "%x".
            answer.weight = chunk.mid(1, close - 1).trimmed();
            chunk = chunk.mid(close + 1);
        }
        // Feedback on the answer is dropped: `=Paris#Well done` leaves "Paris".
        const qsizetype hash = findUnescaped(chunk, u"#", 0);
        if (hash >= 0)
            chunk.truncate(hash);
        // An arrow is only remembered here. It matters when no answer has a ~; otherwise it is
        // plain text of the option.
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
        bool right = answer.right;
        // A weight overrules the mark: `~%100%x` is right and `=%0%x` is wrong. Anything between,
        // such as 50, means a partly right answer, which the course cannot ask.
        if (!answer.weight.isEmpty()) {
            bool ok = false;
            const double weight = answer.weight.toDouble(&ok);
            if (!ok)
                return QStringLiteral("вес ответа %%1% — не число").arg(answer.weight);
            if (std::abs(weight - 100) < 1e-6)
                right = true;
            else if (weight <= 0)
                right = false;
            else
                return QStringLiteral("ответ с весом %%1%: у вопроса нет одного верного ответа")
                    .arg(answer.weight);
        }
        draft.options.append(answer.text);
        // One option is appended for each answer, so k is also the index in draft.options. Two
        // right answers, or a number of options other than four, are left for the Collector to
        // refuse.
        if (right)
            draft.right.append(int(k));
    }
    return QString();
}

// One question: the lines between blank lines, comments left out.
void giftBlock(const QList<Line> &block, Collector &out)
{
    const int first = block.first().number;
    // One bad line spoils the whole question, reported at that line and not at the first.
    for (const Line &line : block) {
        if (line.bad()) {
            out.refuse(line.number, line.fault);
            return;
        }
    }
    QString raw;
    QList<qsizetype> starts;
    for (const Line &line : block) {
        if (!raw.isEmpty())
            raw += u'\n';
        // The offset in `raw` where this line starts. No line of a block is blank, so the first is
        // 0 and the rest grow, as the binary search in lineAt needs.
        starts.append(raw.size());
        raw += line.text;
    }
    const auto lineAt = [&](qsizetype offset) {
        // Finds the first line starting past the offset and steps back one. For the lines "ab" and
        // "cde" the starts are 0 and 3, so offset 4 belongs to the second. The number comes from
        // the Line, since comments left out make counting wrong.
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
        // The name is checked for its end but not kept. A colon inside it may be escaped.
        const qsizetype end = findUnescaped(raw, u"::", pos + 2);
        if (end < 0) {
            out.refuse(first, QStringLiteral("название вопроса не закрыто: нет второго «::»"));
            return;
        }
        pos = skipSpace(end + 2);
    }
    bool html = false;
    for (const QLatin1String marker : {QLatin1String("[html]"), QLatin1String("[moodle]"),
                                       QLatin1String("[plain]"), QLatin1String("[markdown]")}) {
        if (QStringView(raw).sliced(pos).startsWith(marker, Qt::CaseInsensitive)) {
            // Only [html] changes how the texts are read; with another marker, or none, they are
            // taken as plain text.
            html = marker == QLatin1String("[html]");
            pos += marker.size();
            break;
        }
    }

    const qsizetype open = findUnescaped(raw, u"{", pos);
    const qsizetype stray = findUnescaped(raw, u"}", pos);
    // The brace checks build on each other: none closing before the first opening, then a closing
    // one, none opened between them, none after. What passes has exactly one pair, so the cuts
    // below are sound.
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
    if (inner >= 0 && inner < close) {
        out.refuse(lineAt(inner), QStringLiteral("скобка «{» внутри ответов; в тексте её пишут "
                                                 "как \\{"));
        return;
    }
    const qsizetype nextOpen = findUnescaped(raw, u"{", close + 1);
    const qsizetype nextClose = findUnescaped(raw, u"}", close + 1);
    if (nextOpen >= 0 || nextClose >= 0) {
        // The earlier of the two is reported. A missing one is -1, which std::min alone would
        // pick.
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
    // `Sky is {=blue ~red} now` becomes "Sky is _____ now".
    draft.text = after.trimmed().isEmpty()
                     ? giftText(raw.mid(pos, open - pos), html)
                     : giftText(raw.mid(pos, open - pos) + QLatin1String("_____") + after, html);
    const QString refusal = giftAnswers(raw.mid(open + 1, close - open - 1), html, draft);
    if (!refusal.isEmpty())
        out.refuse(first, refusal);
    else
        out.take(draft);
}

} // namespace

void readGift(LineReader &lines, Collector &out)
{
    QList<Line> block;
    qsizetype size = 0;
    bool skipping = false; // the rest of a question too long to hold, up to a blank line
    Line line;
    while (lines.next(line)) {
        const QString trimmed = line.text.trimmed();
        // Tested before the line's fault, so that a comment in another encoding spoils no
        // question. A comment does not end the question around it either.
        if (trimmed.startsWith(QLatin1String("//")))
            continue;
        // A line too long to read arrives with empty text and a fault. It is no blank line: it has
        // to stay in the block for the fault to be reported.
        if (trimmed.isEmpty() && !line.bad()) {
            if (!block.isEmpty())
                giftBlock(block, out);
            block.clear();
            size = 0;
            skipping = false;
            continue;
        }
        if (skipping)
            continue;
        // Counted before the line is kept, with one for the line break, so the block held never
        // passes the limit. The question is refused once, at its first line, and the rest skipped
        // up to a blank line.
        size += line.text.size() + 1;
        if (size > kMaxQuestionChars) {
            out.refuse(block.isEmpty() ? line.number : block.first().number, questionTooLong());
            block.clear();
            skipping = true;
            continue;
        }
        block.append(line);
    }
    // The last question need not be followed by a blank line.
    if (!block.isEmpty())
        giftBlock(block, out);
}

// Needs four options and `right` from 0 to 3. Title and text go into one arg() call, which fills
// both places at once, so a "%2" inside the title is not taken for a place to fill.
QByteArray giftQuestion(const QString &title, const QString &text, const QStringList &options,
                        int right)
{
    // [plain]: the text is shown as it is, line breaks included. Leading and trailing
    // spaces do not survive: GIFT trims every text.
    QString out = QStringLiteral("::%1::[plain]%2 {\n").arg(giftEscape(title), giftEscape(text));
    for (int i = 0; i < kOptions; ++i) {
        // GIFT has no escape for '%': a text that starts with one gets its weight written
        // out, so that its own % is not taken for one.
        const QString weight = !options[i].trimmed().startsWith(u'%') ? QString()
                               : i == right                           ? QStringLiteral("%100%")
                                                                      : QStringLiteral("%0%");
        // A wrong option "%5" is written as `~%0%%5`, read back as weight 0 and text "%5". The
        // line break after it is trimmed away on reading.
        out += (i == right ? u'=' : u'~') + weight + giftEscape(options[i]) + u'\n';
    }
    // The blank line is what separates this question from the next.
    out += QLatin1String("}\n\n");
    return out.toUtf8();
}

} // namespace BankFormats
