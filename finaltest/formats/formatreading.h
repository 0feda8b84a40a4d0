#pragma once

#include "bankformats.h"
#include "questionrecord.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

// What the readers and writers of every format share: the question as a file gives it, the
// check of it against the course's shape, and a text file's lines.
namespace BankFormats {

inline constexpr int kOptions = 4;
inline const QString kLetters = QStringLiteral("ABCD");
inline const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

int characters(const QString &text);
QChar letterAt(int index);
// Every line break as one '\n', as the formats read them back.
QString unixLines(QString text);

// A question as a file gives it, before it is checked against the course's shape.
struct Draft
{
    int line = 0;
    QString text;
    QStringList options;
    QList<int> right;
};

// Why the draft is no question the course can ask, one reason a fault; empty when it is one.
QStringList faultsOf(const Draft &draft);

// Checks each question a reader finds and hands it, or why it was left out, to the sink at
// once: nothing of a file is kept past its question.
class Collector
{
public:
    explicit Collector(Sink &sink) : m_sink(sink) {}

    // Takes the question when it fits, else says why not; never a part of it.
    void take(const Draft &draft)
    {
        const QStringList faults = faultsOf(draft);
        if (!faults.isEmpty()) {
            refuse(draft.line, faults.join(QLatin1String("; ")));
            return;
        }
        QuestionRecord record;
        record.setValue(Field::Vopros, draft.text);
        for (int i = 0; i < kOptions; ++i)
            record.setValue(Field(int(Field::OtvetA) + i), draft.options[i]);
        record.setValue(Field::Otvet, QString(letterAt(draft.right.first())));
        m_found = true;
        m_sink.question(record);
    }
    void refuse(int line, const QString &reason)
    {
        m_found = true;
        m_sink.problem({line, reason});
    }
    void done()
    {
        if (!m_found)
            refuse(1, QStringLiteral("в файле нет ни одного вопроса"));
    }

private:
    Sink &m_sink;
    bool m_found = false;
};

bool isUtf16(const QByteArray &bytes);

// A line longer than this is no line of a question file, whatever it holds.
inline constexpr qsizetype kMaxLineBytes = 1024 * 1024;
// Nor is a question whose lines together are longer than this: a reader drops it and goes on,
// so that a file without the breaks its format expects is not held whole.
inline constexpr qsizetype kMaxQuestionChars = 1024 * 1024;

struct Line
{
    int number = 0;
    QString text;
    // Why the line is no text: bytes of another encoding, binary data, or a line too long;
    // empty for a line of text.
    QString fault;

    bool bad() const { return !fault.isEmpty(); }
};

// The lines of a file in UTF-8, with or without a byte order mark, CRLF or LF, read from the
// device one at a time. Each line is decoded by itself, so that bytes of another encoding spoil
// only the question they are in.
class LineReader
{
public:
    explicit LineReader(QIODevice *device) : m_device(device) {}
    bool next(Line &line);

private:
    QIODevice *m_device;
    int m_number = 0;
    QByteArray m_buffer;
    QByteArray m_rest; // of a line read, after a carriage return alone
};

QString badBytes();
QString questionTooLong();

} // namespace BankFormats
