#include "htmltext.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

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
    return kEntities.value(name, 0);
}

// The character an entity at `at` ("&name;", "&#NNN;", "&#xHH;") stands for, and its length;
// nothing when it is not one.
std::optional<std::pair<char32_t, qsizetype>> entityAt(const QString &html, qsizetype at)
{
    // An entity is short: its end is looked for that far and no farther, or a text of
    // ampersands would be searched to its end at each of them.
    constexpr qsizetype kLongest = 32;
    const QStringView rest =
        QStringView(html).sliced(at + 1, std::min(kLongest, html.size() - at - 1));
    const qsizetype length = rest.indexOf(u';');
    if (length < 0)
        return std::nullopt;
    const QStringView name = rest.first(length);
    char32_t code = 0;
    if (name.startsWith(u'#')) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
        const uint value = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return std::nullopt;
        code = value;
    } else {
        code = namedEntity(name.toString());
    }
    if (code == 0)
        return std::nullopt;
    return std::pair{code, length + 2};
}

// For every position of the text, where a tag that starts just before it ends: the first '>'
// from there on that no quotes hold, or -1. Worked out once from the end, so that a text of
// many tags that never close is read in linear time, not searched to its end at each.
QList<qsizetype> tagEnds(const QString &html)
{
    QList<qsizetype> ends(html.size() + 1, -1);
    // Where the '>' is when reading on from the next position outside quotes, inside '…', "…".
    qsizetype plain = -1, inSingle = -1, inDouble = -1;
    for (qsizetype i = html.size() - 1; i >= 0; --i) {
        const QChar c = html.at(i);
        const qsizetype nextPlain = plain, nextSingle = inSingle, nextDouble = inDouble;
        plain = c == u'>' ? i : c == u'"' ? nextDouble : c == u'\'' ? nextSingle : nextPlain;
        inSingle = c == u'\'' ? nextPlain : nextSingle;
        inDouble = c == u'"' ? nextPlain : nextDouble;
        ends[i] = plain;
    }
    return ends;
}

QString tagName(const QString &html, qsizetype at)
{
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

QString plainFromHtml(const QString &html)
{
    // Marks for what a browser shows as line breaks, resolved with the white space around them.
    constexpr QChar kBreak(0x2028);     // <br>
    constexpr QChar kParagraph(0x2029); // the start or end of a block
    static const QStringList kBlocks{
        "p",      "div",        "li",      "ul",     "ol",        "dl",      "dt",
        "dd",     "tr",         "h1",      "h2",     "h3",        "h4",      "h5",
        "h6",     "table",      "pre",     "hr",     "section",   "article", "header",
        "footer", "blockquote", "address", "figure", "figcaption"};
    QString marked;
    marked.reserve(html.size());
    const QList<qsizetype> ends = html.contains(u'<') ? tagEnds(html) : QList<qsizetype>();
    const auto tagEnd = [&ends](qsizetype at) { return ends.at(at + 1); };
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html.at(i);
        if (c == u'<' && QStringView(html).sliced(i).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? html.size() : end + 3;
            continue;
        }
        if (c == u'<' && i + 1 < html.size() &&
            (html.at(i + 1).isLetter() || html.at(i + 1) == u'/' || html.at(i + 1) == u'!')) {
            const qsizetype end = tagEnd(i);
            if (end >= 0) {
                const QString name = tagName(html, i);
                if (name == u"br")
                    marked += kBreak;
                else if (kBlocks.contains(name))
                    marked += kParagraph;
                else if (name == u"td" || name == u"th")
                    marked += u' ';
                const bool opening = html.at(i + 1) != u'/' && html.at(end - 1) != u'/';
                i = end + 1;
                if ((name == u"script" || name == u"style") && opening) {
                    // Their content is never shown.
                    const qsizetype close =
                        html.indexOf(QStringLiteral("</%1").arg(name), i, Qt::CaseInsensitive);
                    const qsizetype closeEnd = close < 0 ? -1 : tagEnd(close);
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
                if (breaks > 0 || paragraph)
                    plain += QString(u'\n').repeated(std::max(breaks, 1));
                else if (space)
                    plain += u' ';
            }
            plain += c == QChar(0x00A0) ? QChar(u' ') : c;
            breaks = 0;
            paragraph = false;
            space = false;
        }
    }
    return plain.trimmed();
}

} // namespace BankFormats
