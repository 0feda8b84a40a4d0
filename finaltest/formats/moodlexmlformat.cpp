#include "moodlexmlformat.h"

#include "htmltext.h"

#include <QHash>
#include <QXmlStreamReader>

namespace BankFormats {

namespace {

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
    const QString name = kNames.value(type);
    return name.isEmpty() ? QStringLiteral("«%1»").arg(type)
                          : QStringLiteral("%1 (%2)").arg(name, type);
}

// The text inside the current element, that of the elements in it included, read in a loop
// rather than by QXmlStreamReader::readElementText, which calls itself for every element in
// another and so runs out of stack on a text nested deeply enough.
QString elementText(QXmlStreamReader &xml)
{
    QString text;
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // Past the longest question the rest is read but not kept.
            if (text.size() <= kMaxQuestionChars)
                text += xml.text();
            break;
        default:
            break;
        }
    }
    return text;
}

// The text of the <text> child of the current element.
QString textChild(QXmlStreamReader &xml)
{
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"text")
            text = elementText(xml);
        else
            xml.skipCurrentElement();
    }
    return text;
}

QString xmlText(const QString &text, const QString &format)
{
    return format == u"html" ? BankFormats::plainFromHtml(text) : text;
}

void readXmlQuestion(QXmlStreamReader &xml, Collector &out)
{
    const int line = int(xml.lineNumber());
    const QString type = xml.attributes().value(QLatin1String("type")).toString();
    if (type != u"multichoice") {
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
    QString single = QStringLiteral("true");
    qsizetype size = 0; // of the texts read so far; past the longest question the rest is skipped
    while (xml.readNextStartElement()) {
        if (size > kMaxQuestionChars) {
            xml.skipCurrentElement();
        } else if (xml.name() == u"questiontext") {
            if (xml.attributes().hasAttribute(QLatin1String("format")))
                textFormat = xml.attributes().value(QLatin1String("format")).toString();
            text = textChild(xml);
            size += text.size();
        } else if (xml.name() == u"answer") {
            Answer answer;
            answer.fraction = xml.attributes().value(QLatin1String("fraction")).toString();
            answer.format = xml.attributes().hasAttribute(QLatin1String("format"))
                                ? xml.attributes().value(QLatin1String("format")).toString()
                                : QString();
            answer.text = textChild(xml);
            size += answer.text.size() + 1;
            answers.append(answer);
        } else if (xml.name() == u"single") {
            single = elementText(xml).trimmed();
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return; // the reader's error is the problem; nothing of this question is taken
    if (size > kMaxQuestionChars) {
        out.refuse(line, questionTooLong());
        return;
    }

    if (single.isEmpty() || single.compare(u"false", Qt::CaseInsensitive) == 0 || single == u"0") {
        out.refuse(line, QStringLiteral("вопрос с выбором нескольких ответов "
                                        "(<single>false</single>)"));
        return;
    }
    Draft draft;
    draft.line = line;
    draft.text = xmlText(text, textFormat);
    for (qsizetype k = 0; k < answers.size(); ++k) {
        const Answer &answer = answers[k];
        bool ok = true;
        const double fraction =
            answer.fraction.trimmed().isEmpty() ? 0 : answer.fraction.trimmed().toDouble(&ok);
        if (!ok) {
            out.refuse(line,
                       QStringLiteral("fraction=\"%1\" у ответа — не число").arg(answer.fraction));
            return;
        }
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

// What XML 1.0 may hold: a text of another program may have control characters it may not.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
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

} // namespace

void readXml(QIODevice *device, Collector &out)
{
    // QXmlStreamReader fetches no external entity; internal ones would be expanded, so a file
    // that declares any is refused before its content is read. It reads from the device as it
    // goes.
    QXmlStreamReader xml(device);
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

void startXmlQuiz(QXmlStreamWriter &xml, QIODevice *device)
{
    xml.setDevice(device);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
}

void writeXmlQuestion(QXmlStreamWriter &xml, const QString &title, const QString &text,
                      const QStringList &options, int right)
{
    // plain_text keeps the text as it is, spaces and line breaks included.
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
}

void finishXmlQuiz(QXmlStreamWriter &xml)
{
    xml.writeEndElement();
    xml.writeEndDocument();
}

} // namespace BankFormats
