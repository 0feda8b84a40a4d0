/*
 * Sorts a spreadsheet's number format code into a kind, a count of decimals and a grouping flag,
 * and words the result in Russian. classify() walks the first section once, moving plain
 * characters into a string of their own and noting currency signs found in quotes, escapes and
 * brackets. The kind, decimals and grouping are then read from that plain string, and describe()
 * puts them into words.
 */
#include "numberformat.h"

namespace {

bool currencySymbol(const QString &text)
{
    for (const char16_t *symbol :
         {u"₽", u"р.", u"руб", u"$", u"€", u"£", u"¥", u"₸", u"₴", u"Br"}) {
        if (text.contains(QString::fromUtf16(symbol), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The noun follows the number as Russian grammar asks: 1 and 21 take "знаком", while 0, 2, 5 and
// 11 take "знаками".
QString decimalsText(int n)
{
    if (n % 10 == 1 && n % 100 != 11)
        return QStringLiteral("%1 знаком").arg(n);
    return QStringLiteral("%1 знаками").arg(n);
}

} // namespace

NumberFormat NumberFormat::classify(const QString &code)
{
    NumberFormat format;
    if (code.isEmpty() || code.compare(QLatin1StringView("General"), Qt::CaseInsensitive) == 0 ||
        code.compare(QLatin1StringView("Standard"), Qt::CaseInsensitive) == 0)
        return format;
    // The section for positive numbers, with what it quotes and tags taken out.
    QString plain;
    bool currency = false;
    bool inQuotes = false;
    QString quoted;
    for (qsizetype k = 0; k < code.size(); ++k) {
        const QChar c = code.at(k);
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
                currency = currency || currencySymbol(quoted);
                quoted.clear();
            } else {
                quoted += c;
            }
            continue;
        }
        if (c == u'"') {
            inQuotes = true;
        } else if (c == u'\\' && k + 1 < code.size()) {
            currency = currency || currencySymbol(code.mid(k + 1, 1));
            ++k;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', k);
            const QString tag = code.mid(k + 1, close < 0 ? -1 : close - k - 1);
            // [$₽-419] names a currency; [$-F800] or [$-419] only a language.
            if (tag.startsWith(u'$') && tag.indexOf(u'-') != 1 && tag.size() > 1)
                currency = true;
            if (close < 0)
                break;
            k = close;
        } else if (c == u';') {
            break;
        } else if (c == u'_' || c == u'*') {
            // These two signs take the next character as a spacer or a filler, so it must not
            // reach plain, where it could pass for a digit or a date letter.
            ++k;
        } else {
            plain += c;
        }
    }
    currency = currency || plain.contains(u'₽') || plain.contains(u'$') || plain.contains(u'€');
    const QString lower = plain.toLower();
    const qsizetype point = plain.indexOf(u'.');
    if (point >= 0) {
        for (qsizetype k = point + 1;
             k < plain.size() && (plain.at(k) == u'0' || plain.at(k) == u'#'); ++k)
            ++format.decimals;
    }
    format.grouping = plain.contains(QLatin1StringView("#,#")) ||
                      plain.contains(QLatin1StringView("0,0")) ||
                      plain.contains(QLatin1StringView("# #"));
    // The order decides mixed codes: a percent sign wins over a currency, and a currency over date
    // letters. A code with none of these marks stays General.
    if (plain.contains(u'%'))
        format.kind = Kind::Percent;
    else if (currency)
        format.kind = Kind::Currency;
    else if (lower.contains(u'y') || lower.contains(u'd') || lower.contains(u'm') ||
             lower.contains(u'h') || lower.contains(u'г') || lower.contains(u'д'))
        format.kind = Kind::Date;
    else if (plain.contains(u'0') || plain.contains(u'#'))
        format.kind = Kind::Number;
    else if (plain.contains(u'@'))
        format.kind = Kind::Text;
    // A time such as mm:ss.00 has zeros after its point, which the count above took for two
    // decimals.
    if (format.kind == Kind::Date)
        format.decimals = 0;
    return format;
}

QString NumberFormat::describe() const
{
    switch (kind) {
    case Kind::General:
        return QStringLiteral("общий");
    case Kind::Number:
        return QStringLiteral("числовой с %1 после запятой%2")
            .arg(decimalsText(decimals),
                 grouping ? QStringLiteral(" и разделителем групп разрядов") : QString());
    case Kind::Currency:
        return QStringLiteral("денежный с %1 после запятой").arg(decimalsText(decimals));
    case Kind::Percent:
        return QStringLiteral("процентный с %1 после запятой").arg(decimalsText(decimals));
    case Kind::Date:
        return QStringLiteral("формат даты");
    case Kind::Text:
        return QStringLiteral("текстовый");
    }
    return QString();
}
