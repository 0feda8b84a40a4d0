#pragma once

#include "bankformats.h"
#include "questionrecord.h"

#include <QByteArray>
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
        if (m_reading.questions.isEmpty() && m_reading.problems.isEmpty())
            refuse(1, QStringLiteral("в файле нет ни одного вопроса"));
        return m_reading;
    }

private:
    Reading m_reading;
};

bool isUtf16(const QByteArray &bytes);

struct Line
{
    int number = 0;
    QString text;
    // Not UTF-8 text: bytes of another encoding, or binary data.
    bool bad = false;
};

// The lines of a file in UTF-8, with or without a byte order mark, CRLF or LF. Each line is
// decoded by itself, so that bytes of another encoding spoil only the question they are in.
QList<Line> linesOf(const QByteArray &bytes);
QString badBytes();

} // namespace BankFormats
