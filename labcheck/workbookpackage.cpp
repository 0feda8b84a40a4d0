/*
 * Unpacks a workbook's zip into memory, rewrites its XML into a form the spreadsheet reader and
 * the formula engine accept, and writes it out again as an uncompressed zip. The data goes one
 * way: inflateAll fills m_parts, read tells .ods from .xlsx by the parts present, mendXlsx and
 * aliasNames edit the parts in place, and storedZip packs what they left. The edits are made by
 * regular expressions on the XML text, so what a pattern does not match stays as it was. storedZip
 * and the alias list describe a workbook only after read has returned true.
 */
#include "workbookpackage.h"

#include <QRegularExpression>

#include <zlib.h>

namespace {

// Reads width bytes (at most 4) as a little-endian number, starting from the highest byte: 50 4b
// 03 04 gives 0x04034b50. It checks no bounds, so the caller must first make sure that at + width
// lies within bytes.
quint32 le(const QByteArray &bytes, qint64 at, int width)
{
    quint32 value = 0;
    for (int k = width - 1; k >= 0; --k)
        value = (value << 8) | quint8(bytes.at(at + k));
    return value;
}

// The reverse of le: the lowest byte goes out first, and bits above width bytes are dropped.
void put(QByteArray &out, quint32 value, int width)
{
    for (int k = 0; k < width; ++k)
        out.append(char((value >> (8 * k)) & 0xff));
}

const QString kDamaged =
    QStringLiteral("Файл повреждён или сохранён не полностью: его части не читаются.");

// What a name must look like for the formula engine: a Latin identifier.
bool plainName(const QString &name)
{
    // "Rate.1" passes; "Курс" and "1st" do not and so need an alias.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_\\\\][A-Za-z0-9_.]*$"));
    return plain.match(name).hasMatch();
}

// Wider than plainName on purpose of matching: letters of any alphabet count, so a Cyrillic name
// is taken as one word. The dot belongs to a word too, so "Курс.A1" is a different word from
// "Курс".
bool nameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\';
}

// The formula with each whole occurrence of a name outside quotes, and not a sheet's name before
// "!", replaced by its alias.
QString aliasedFormula(const QString &formula, const QList<WorkbookPackage::Alias> &aliases)
{
    // With "Курс" aliased to "labname_1", "B2*Курс" becomes "B2*labname_1", while "КурсUSD",
    // "'Курс'!A1" and "Курс!A1" stay as they are.
    QString out;
    out.reserve(formula.size());
    QChar quote;
    for (qsizetype at = 0; at < formula.size();) {
        const QChar c = formula.at(at);
        // Inside quotes everything is copied until the same quote character comes again. A doubled
        // quote within a text closes it and opens it again at once, so the state is right after
        // the pair.
        if (!quote.isNull()) {
            out += c;
            ++at;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            out += c;
            ++at;
            continue;
        }
        if (!nameCharacter(c) || (at > 0 && nameCharacter(formula.at(at - 1)))) {
            out += c;
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < formula.size() && nameCharacter(formula.at(end)))
            ++end;
        const QString word = formula.mid(at, end - at);
        QString replaced = word;
        // A word directly before "!" is a sheet, which may share its spelling with a defined name
        // but gets no alias.
        const bool sheet = end < formula.size() && formula.at(end) == u'!';
        // Letter case is ignored, so "курс" in a formula still finds the name defined as "Курс".
        for (const WorkbookPackage::Alias &alias : aliases) {
            if (!sheet && word.compare(alias.name, Qt::CaseInsensitive) == 0)
                replaced = alias.alias;
        }
        out += replaced;
        at = end;
    }
    return out;
}

// The text between each match's captured group 1 rewritten by f, the rest kept byte for byte.
QByteArray rewriteCaptures(const QByteArray &xml, const QRegularExpression &pattern,
                           const std::function<QString(const QString &)> &f)
{
    // The pattern must have a group 1. The offsets count characters of the decoded text, not bytes
    // of xml, so all cutting is done on text and the result is encoded once at the end.
    const QString text = QString::fromUtf8(xml);
    QString out;
    qsizetype done = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(done, match.capturedStart(1) - done);
        out += f(match.captured(1));
        done = match.capturedEnd(1);
    }
    out += QStringView(text).mid(done);
    return out.toUtf8();
}

} // namespace

// The order matters: the parts must be unpacked before the kind can be told, and mendXlsx drops
// unwanted names before aliasNames gives out aliases. After a failure the members may hold what
// was read so far; the next call clears the lists first.
bool WorkbookPackage::read(const QByteArray &bytes, QString *error)
{
    m_parts.clear();
    m_aliases.clear();
    m_hasMacros = false;
    if (!inflateAll(bytes, error))
        return false;
    // A package with a mimetype part is judged as OpenDocument alone: if that fails, it is refused
    // without being tried as Excel. The prefix test also lets through longer types that begin the
    // same way, such as the spreadsheet template's.
    if (QByteArray *mimetype = part("mimetype")) {
        if (!mimetype->startsWith("application/vnd.oasis.opendocument.spreadsheet") ||
            !part("content.xml")) {
            *error = QStringLiteral("Это документ OpenDocument, но не электронная таблица.");
            return false;
        }
        m_kind = Kind::Ods;
        // The reader takes only plain numbers' values: a percentage or an amount of money is
        // the same number with a format.
        QByteArray &content = *part("content.xml");
        // Only the type's label changes; 15% is saved with the value 0.15 and stays 0.15.
        content.replace("office:value-type=\"percentage\"", "office:value-type=\"float\"");
        content.replace("office:value-type=\"currency\"", "office:value-type=\"float\"");
    } else if (QByteArray *types = part("[Content_Types].xml")) {
        if (!part("xl/workbook.xml")) {
            *error = QStringLiteral("Это документ Office, но не книга Excel.");
            return false;
        }
        m_kind = Kind::Xlsx;
        // A workbook with macros is read like any other; its macros are never unpacked.
        const QByteArray macroType = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
        // The flag is set before the type is replaced, as afterwards nothing in the parts' list of
        // types tells such a book from a plain .xlsx.
        if (types->contains(macroType)) {
            m_hasMacros = true;
            types->replace(macroType,
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet."
                           "main+xml");
        }
    } else {
        *error = QStringLiteral("Это архив zip, но не книга Excel и не таблица OpenDocument.");
        return false;
    }
    if (m_kind == Kind::Xlsx)
        mendXlsx();
    aliasNames();
    return true;
}

// Goes by the central directory, not by the local headers in sequence: finds the end record, then
// walks the directory's entries and unpacks the wanted ones into m_parts. Every size and offset
// comes from the file, so each is checked against the buffer before it is used.
bool WorkbookPackage::inflateAll(const QByteArray &bytes, QString *error)
{
    // The end of the central directory lies in the last 64 KB and 22 bytes.
    qint64 end = -1;
    // The end record is 22 bytes plus a comment of up to 65535, so the search runs backwards from
    // the last place it can start. A file shorter than 22 bytes never enters the loop and counts
    // as damaged.
    for (qint64 at = bytes.size() - 22; at >= 0 && at >= bytes.size() - 22 - 65535; --at) {
        if (le(bytes, at, 4) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        *error = kDamaged;
        return false;
    }
    const quint32 count = le(bytes, end + 10, 2);
    // Kept in 64 bits so that the sum of two 32-bit values below cannot wrap round and pass the
    // check.
    const qint64 directorySize = le(bytes, end + 12, 4);
    const qint64 directory = le(bytes, end + 16, 4);
    if (count > quint32(kMaxParts)) {
        *error = QStringLiteral("В файле слишком много частей (%1): это не похоже на книгу, "
                                "сохранённую электронной таблицей.")
                     .arg(count);
        return false;
    }
    if (directory + directorySize > end) {
        *error = kDamaged;
        return false;
    }
    qint64 total = 0;
    qint64 at = directory;
    for (quint32 k = 0; k < count; ++k) {
        // 46 bytes is the fixed part of a directory entry; the name, extra field and comment
        // follow it, and their lengths are read from it below.
        if (at + 46 > end || le(bytes, at, 4) != 0x02014b50) {
            *error = kDamaged;
            return false;
        }
        const quint32 flags = le(bytes, at + 8, 2);
        const quint32 method = le(bytes, at + 10, 2);
        const quint32 crc = le(bytes, at + 16, 4);
        const qint64 packedSize = le(bytes, at + 20, 4);
        const qint64 size = le(bytes, at + 24, 4);
        const qint64 nameLength = le(bytes, at + 28, 2);
        const qint64 entryEnd =
            at + 46 + nameLength + le(bytes, at + 30, 2) + le(bytes, at + 32, 2);
        const qint64 local = le(bytes, at + 42, 4);
        if (entryEnd > end) {
            *error = kDamaged;
            return false;
        }
        const QByteArray name = bytes.mid(at + 46, nameLength);
        // Moved on before any continue, or a skipped part would be read again as the next entry.
        at = entryEnd;
        // Bit 0 marks encryption. It is tested before the filter on names, so even an encrypted
        // picture makes the whole book refused.
        if (flags & 1) {
            *error = QStringLiteral("Книга защищена паролем. Снимите пароль и сохраните её снова.");
            return false;
        }
        // Only the XML parts and their relations are a workbook's content.
        if (name.endsWith('/') ||
            !(name.endsWith(".xml") || name.endsWith(".rels") || name == "mimetype"))
            continue;
        // Checked before memory is taken for the part. The total counts only the parts that are
        // kept: three of 30 MB reach 30, 60, then 90 MB, and the third is refused although each is
        // below the limit for one part.
        if (size > kMaxPartSize || (total += size) > kMaxTotalSize) {
            *error = QStringLiteral("Книга слишком велика для проверки: в распакованном виде "
                                    "она больше %1 МБ.")
                         .arg(kMaxTotalSize / (1024 * 1024));
            return false;
        }
        if (local + 30 > bytes.size() || le(bytes, local, 4) != 0x04034b50) {
            *error = kDamaged;
            return false;
        }
        // The name and extra field lengths are taken again from the local header, since its extra
        // field may differ in length from the directory's.
        const qint64 data = local + 30 + le(bytes, local + 26, 2) + le(bytes, local + 28, 2);
        if (data + packedSize > bytes.size()) {
            *error = kDamaged;
            return false;
        }
        QByteArray content;
        if (method == 0) {
            if (packedSize != size) {
                *error = kDamaged;
                return false;
            }
            content = bytes.mid(data, size);
        } else if (method == 8) {
            // Inflated into exactly the size the directory gives: a part that would grow past it
            // is damage, never more memory.
            content.resize(size);
            // Negative window bits mean a raw deflate stream, as zip holds it, without zlib's
            // header and checksum.
            z_stream stream{};
            if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
                *error = kDamaged;
                return false;
            }
            stream.next_in =
                reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + data));
            stream.avail_in = uInt(packedSize);
            stream.next_out = reinterpret_cast<Bytef *>(content.data());
            stream.avail_out = uInt(size);
            // One call must finish the stream. Too much data leaves it short of Z_STREAM_END, too
            // little shows in total_out; both count as damage.
            const int result = inflate(&stream, Z_FINISH);
            const bool whole = result == Z_STREAM_END && stream.total_out == uLong(size);
            // Released before the result is tested, so that the failing return does not leak the
            // stream's state.
            inflateEnd(&stream);
            if (!whole) {
                *error = kDamaged;
                return false;
            }
        } else {
            *error = kDamaged;
            return false;
        }
        // Catches data that unpacks to the right length but with wrong contents; it covers stored
        // parts as well.
        if (crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())) !=
            crc) {
            *error = kDamaged;
            return false;
        }
        m_parts.append({name, content});
    }
    return true;
}

// Gives the part itself, not a copy, so edits through the pointer reach storedZip. If a name
// occurs twice the first part is found; null means there is none.
QByteArray *WorkbookPackage::part(const QByteArray &name)
{
    for (Part &p : m_parts) {
        if (p.name == name)
            return &p.data;
    }
    return nullptr;
}

void WorkbookPackage::mendXlsx()
{
    // A name that holds a text ("_xlnm.Sheet_Title" = "Прайс", as Gnumeric and LibreOffice write
    // it) would shift every shared string the reader takes after it: such names, and the
    // program's own ones, are no names a lab asks for.
    if (QByteArray *book = part("xl/workbook.xml")) {
        // The first alternative drops names beginning with "_xlnm.", the second any name whose
        // value contains an escaped quote. "[^<]*" keeps a match within one element.
        static const QRegularExpression ownNames(QStringLiteral(
            "<definedName\\b[^>]*?\\bname=\"_xlnm\\.[^\"]*\"[^>]*>[^<]*</definedName>|"
            "<definedName\\b[^>]*>[^<]*&quot;[^<]*</definedName>"));
        *book = QString::fromUtf8(*book).remove(ownNames).toUtf8();
    }
    // Gnumeric writes a text typed into a cell inline, which the reader does not take: such
    // texts go to a table of shared strings of their own, as other programs write them.
    if (!part("xl/sharedStrings.xml")) {
        // Cells are renumbered only when the book has no shared strings, as new numbers would
        // otherwise clash with the existing table. A cell with t="inlineStr" and the text "Сыр"
        // becomes t="s" with <v>0</v>. A text split into formatted runs does not match and stays
        // inline.
        static const QRegularExpression inlineText(QStringLiteral(
            "(<c\\b[^>]*?\\bt=\")inlineStr(\"[^>]*>)\\s*<is>\\s*<t\\b[^>]*>([^<]*)</t>\\s*</is>"));
        QStringList texts;
        for (Part &p : m_parts) {
            if (!p.name.startsWith("xl/worksheets/") || !p.data.contains("<is>"))
                continue;
            const QString sheet = QString::fromUtf8(p.data);
            QString out;
            qsizetype done = 0;
            for (auto it = inlineText.globalMatch(sheet); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                out += QStringView(sheet).mid(done, m.capturedStart() - done);
                out += m.captured(1) + u's' + m.captured(2) +
                       QStringLiteral("<v>%1</v>").arg(texts.size());
                // Added after its number was written, so the first text is 0. It is still escaped
                // XML here and goes into the table unchanged. Numbering runs on across all sheets.
                texts << m.captured(3);
                done = m.capturedEnd();
            }
            out += QStringView(sheet).mid(done);
            p.data = out.toUtf8();
        }
        QByteArray *types = part("[Content_Types].xml");
        QByteArray *relations = part("xl/_rels/workbook.xml.rels");
        if (!texts.isEmpty() && types && relations) {
            QString table = QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas."
                "openxmlformats.org/spreadsheetml/2006/main\">");
            for (const QString &t : texts)
                table += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(t);
            table += QStringLiteral("</sst>");
            m_parts.append({"xl/sharedStrings.xml", table.toUtf8()});
            types->replace("</Types>",
                           "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                           "</Types>");
            relations->replace(
                "</Relationships>",
                "<Relationship Id=\"labSharedStrings\" Type=\"http://schemas."
                "openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/></Relationships>");
        }
    }
    // Gnumeric marks a formula's text result as a shared string's number; the reader wants the
    // text itself.
    const QByteArray *shared = part("xl/sharedStrings.xml");
    if (!shared)
        return;
    QStringList strings;
    // One item may hold several <t> pieces when parts of the text are formatted differently; they
    // are joined below into one string.
    static const QRegularExpression item(QStringLiteral("<si>(.*?)</si>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression text(QStringLiteral("<t(?:\\s[^>]*)?>([^<]*)</t>"));
    const QString sharedText = QString::fromUtf8(*shared);
    for (auto it = item.globalMatch(sharedText); it.hasNext();) {
        QString joined;
        const QString inner = it.next().captured(1);
        for (auto t = text.globalMatch(inner); t.hasNext();)
            joined += t.next().captured(1);
        // Added even when empty, since the cells refer to strings by position and a gap would
        // shift those after it.
        strings << joined;
    }
    // Only cells with a formula match; a typed text keeps its number. For <f>A1</f><v>3</v> the
    // type becomes "str" and 3 is replaced by strings[3], still escaped as in the table. An index
    // not below strings.size() gives an empty text.
    static const QRegularExpression textResult(QStringLiteral(
        "(<c\\b[^>]*?)\\bt=\"s\"([^>]*>\\s*<f\\b[^>]*>[^<]*</f>\\s*<v>)([0-9]+)(</v>)"));
    for (Part &p : m_parts) {
        if (!p.name.startsWith("xl/worksheets/") || !p.data.contains("<f"))
            continue;
        const QString sheet = QString::fromUtf8(p.data);
        QString out;
        qsizetype done = 0;
        for (auto it = textResult.globalMatch(sheet); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype index = m.captured(3).toLongLong();
            out += QStringView(sheet).mid(done, m.capturedStart() - done);
            out += m.captured(1) + QStringLiteral("t=\"str\"") + m.captured(2) +
                   (index < strings.size() ? strings.at(index) : QString()) + m.captured(4);
            done = m.capturedEnd();
        }
        // Zero means no match, and the sheet's bytes are left untouched.
        if (done > 0) {
            out += QStringView(sheet).mid(done);
            p.data = out.toUtf8();
        }
    }
}

// Works in two passes: first all names are collected, then definitions and formulas are rewritten,
// because a formula may use a name defined further on.
void WorkbookPackage::aliasNames()
{
    const bool ods = m_kind == Kind::Ods;
    QByteArray *book = part(ods ? "content.xml" : "xl/workbook.xml");
    if (!book)
        return;
    const QRegularExpression definition(
        ods ? QStringLiteral("<table:named-(?:range|expression)\\b[^>]*?\\btable:name=\"([^\"]*)\"")
            : QStringLiteral("<definedName\\b[^>]*?\\bname=\"([^\"]*)\""));
    for (auto it = definition.globalMatch(QString::fromUtf8(*book)); it.hasNext();) {
        const QString name = it.next().captured(1);
        // Numbers count only the aliased names: of Tax, Курс and Ставка, Курс becomes labname_1
        // and Ставка labname_2, while Tax is kept.
        if (!plainName(name) && !name.isEmpty())
            m_aliases.append({name, QStringLiteral("labname_%1").arg(m_aliases.size() + 1)});
    }
    if (m_aliases.isEmpty())
        return;
    const auto alias = [this](const QString &text) { return aliasedFormula(text, m_aliases); };
    *book = rewriteCaptures(*book, definition, [this](const QString &name) {
        // An exact comparison is enough here, as the aliases were collected from this same text by
        // the same pattern. Plain names fall through and are returned unchanged.
        for (const Alias &a : m_aliases) {
            if (a.name == name)
                return a.alias;
        }
        return name;
    });
    if (ods) {
        // In .ods the cells' formulas and the named expressions are attributes of the same
        // content.xml, so one pass covers both.
        static const QRegularExpression formulas(
            QStringLiteral("\\btable:(?:formula|expression)=\"([^\"]*)\""));
        *book = rewriteCaptures(*book, formulas, alias);
        return;
    }
    // A name's own value can refer to other names, so it is rewritten like a formula.
    static const QRegularExpression definedValue(QStringLiteral("<definedName\\b[^>]*>([^<]*)<"));
    *book = rewriteCaptures(*book, definedValue, alias);
    // The "/" is excluded so that an empty <f .../> is not taken for an opening tag.
    static const QRegularExpression cellFormula(QStringLiteral("<f\\b[^>/]*>([^<]*)</f>"));
    for (Part &p : m_parts) {
        // The .xml ending keeps out the sheets' .rels files, which lie under the same folder.
        if (p.name.startsWith("xl/worksheets/") && p.name.endsWith(".xml"))
            p.data = rewriteCaptures(p.data, cellFormula, alias);
    }
}

// Writes each part behind its local header and builds the central directory alongside in a second
// buffer, which goes after the last part. One part "a.xml" of 10 bytes takes 30 + 5 + 10 = 45
// bytes, its directory entry 46 + 5 = 51, and the end record 22: 118 in all.
QByteArray WorkbookPackage::storedZip() const
{
    QByteArray out;
    QByteArray directory;
    for (const Part &p : m_parts) {
        // Computed afresh, since the parts may have been edited after unpacking and the checksum
        // from the original file would no longer fit.
        const quint32 crc =
            crc32(0, reinterpret_cast<const Bytef *>(p.data.constData()), uInt(p.data.size()));
        // Taken before the header is written: the directory must point at the header, not at the
        // data.
        const qint64 offset = out.size();
        put(out, 0x04034b50, 4);
        put(out, 20, 2);
        put(out, 0, 2);
        // Method 0 means stored, which is why the packed and unpacked sizes below are the same
        // number.
        put(out, 0, 2);
        put(out, 0, 4);
        put(out, crc, 4);
        put(out, quint32(p.data.size()), 4);
        put(out, quint32(p.data.size()), 4);
        put(out, quint32(p.name.size()), 2);
        put(out, 0, 2);
        out += p.name;
        out += p.data;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);
        put(directory, 20, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, crc, 4);
        put(directory, quint32(p.data.size()), 4);
        put(directory, quint32(p.data.size()), 4);
        put(directory, quint32(p.name.size()), 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, quint32(offset), 4);
        directory += p.name;
    }
    // Noted before the directory is appended, as the end record needs the place where it begins.
    const qint64 directoryAt = out.size();
    out += directory;
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, quint32(m_parts.size()), 2);
    put(out, quint32(m_parts.size()), 2);
    put(out, quint32(directory.size()), 4);
    put(out, quint32(directoryAt), 4);
    put(out, 0, 2);
    return out;
}
