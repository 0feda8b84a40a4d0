#include "formatreading.h"

#include <QStringDecoder>

#include <algorithm>

namespace BankFormats {

int characters(const QString &text)
{
    return int(text.toUcs4().size());
}

QChar letterAt(int index)
{
    return QChar(u'A' + index);
}

// Every line break as one '\n', as the formats read them back.
QString unixLines(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

// A control character other than a tab or a line break: binary data rather than text.
bool hasControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
    });
}

QStringList faultsOf(const Draft &draft)
{
    const int size = fieldInfo(Field::Vopros).size;
    QStringList faults;
    if (hasControl(draft.text) || std::any_of(draft.options.cbegin(), draft.options.cend(),
                                              [](const QString &o) { return hasControl(o); }))
        faults << QStringLiteral("в тексте управляющий символ: это двоичные данные, а не текст");
    const std::optional<Fault> textFault = fieldFault(Field::Vopros, draft.text);
    if (textFault == Fault::Empty)
        faults << QStringLiteral("нет текста вопроса");
    else if (textFault == Fault::TooLong)
        faults << QStringLiteral("текст вопроса длиннее %1 символов (%2)")
                      .arg(size)
                      .arg(characters(draft.text));
    if (draft.options.size() != kOptions)
        faults << QStringLiteral("вариантов ответа: %1, а нужно ровно четыре")
                      .arg(draft.options.size());
    for (int i = 0; i < draft.options.size(); ++i) {
        const QString &option = draft.options[i];
        // Options past the fourth are held to the fourth's field; their count is a fault of its
        // own.
        const Field field = Field(int(Field::OtvetA) + std::min(i, kOptions - 1));
        const std::optional<Fault> fault = fieldFault(field, option);
        if (fault == Fault::Empty)
            faults << QStringLiteral("вариант %1 пуст").arg(letterAt(i));
        else if (fault == Fault::TooLong)
            faults << QStringLiteral("вариант %1 длиннее %2 символов (%3)")
                          .arg(letterAt(i))
                          .arg(fieldInfo(field).size)
                          .arg(characters(option));
    }
    if (draft.right.isEmpty())
        faults << QStringLiteral("не отмечен верный ответ");
    else if (draft.right.size() > 1)
        faults << QStringLiteral("верных ответов: %1, а нужен ровно один").arg(draft.right.size());
    return faults;
}

bool isUtf16(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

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
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        Line line;
        line.number = ++number;
        line.text = utf8(piece);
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

} // namespace BankFormats
