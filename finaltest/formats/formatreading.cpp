#include "formatreading.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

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

bool LineReader::next(Line &line)
{
    // A carriage return alone ends a line too, as in files from old Macs: what followed it in
    // the same line read is the next line.
    QByteArray rest;
    QByteArrayView bytes;
    if (!m_rest.isEmpty()) {
        rest = std::exchange(m_rest, QByteArray());
        bytes = rest;
    } else {
        if (m_device->atEnd())
            return false;
        // One buffer for every line: a line's own allocation of the longest size would cost
        // more than reading it. No larger than what is left of a file, which a short one saves.
        if (m_buffer.isEmpty()) {
            const qint64 left =
                m_device->isSequential() ? kMaxLineBytes : m_device->size() - m_device->pos();
            m_buffer.resize(std::min<qint64>(left, kMaxLineBytes) + 2);
        }
        const auto readLine = [this] {
            const qint64 got = m_device->readLine(m_buffer.data(), m_buffer.size());
            return QByteArrayView(m_buffer.constData(), std::max<qint64>(got, 0));
        };
        bytes = readLine();
        if (!bytes.endsWith('\n') && !m_device->atEnd()) {
            // Longer than any line of a question: the rest of it is skipped unread.
            while (!m_device->atEnd() && !readLine().endsWith('\n')) {
            }
            line = Line();
            line.number = ++m_number;
            line.fault = QStringLiteral("строка длиннее %1 МБ: это не текст вопроса")
                             .arg(kMaxLineBytes / (1024 * 1024));
            return true;
        }
    }
    line = Line();
    line.number = ++m_number;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    if (const qsizetype cr = bytes.indexOf('\r'); cr >= 0) {
        m_rest = bytes.sliced(cr + 1).toByteArray();
        if (m_rest.isEmpty())
            m_rest = "\n"; // a line of its own, empty, still to come
        bytes = bytes.first(cr);
    }
    // A byte order mark starts the file, or a file joined to another: it is no text.
    if (bytes.startsWith(kBom))
        bytes = bytes.sliced(kBom.size());
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    line.text = utf8(bytes);
    if (utf8.hasError() || bytes.contains('\0'))
        line.fault = badBytes();
    return true;
}

QString badBytes()
{
    return QStringLiteral("в строке байты не в кодировке UTF-8 или двоичные данные; сохраните "
                          "файл в UTF-8");
}

QString questionTooLong()
{
    return QStringLiteral("вопрос длиннее %1 МБ: такой вопрос не читается")
        .arg(kMaxQuestionChars / (1024 * 1024));
}

} // namespace BankFormats
