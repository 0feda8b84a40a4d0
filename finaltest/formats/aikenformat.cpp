#include "aikenformat.h"

#include <QRegularExpression>

namespace BankFormats {

namespace {

// An option: a capital letter, '.' or ')', a space. The Cyrillic А, В and С pass for the Latin
// letters they look like, as a Russian keyboard types them.
const QRegularExpression kAikenOption(QStringLiteral("^([A-ZАВС])[.)](?:\\s+(.*))?$"));
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QRegularExpression kAikenAnswer(QStringLiteral("^ANSWER:\\s*(.*)$"),
                                      QRegularExpression::CaseInsensitiveOption);

// A text as one Aiken line: the format keeps a question and each option on one line, so a line
// break becomes a space.
QString aikenLine(const QString &text)
{
    QString line = text;
    line.replace(u'\n', u' ');
    return line.trimmed();
}

} // namespace

void readAiken(const QList<Line> &lines, Collector &out)
{
    struct Pending
    {
        Draft draft;
        QString letters;
        bool bad = false;
        int badLine = 0;
    };
    std::optional<Pending> question;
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
        if (line.bad && !question->bad) {
            question->bad = true;
            question->badLine = line.number;
        }
        const QRegularExpressionMatch answer = kAikenAnswer.match(text);
        if (answer.hasMatch()) {
            Pending done = *question;
            question.reset();
            if (done.bad) {
                out.refuse(done.badLine, badBytes());
                continue;
            }
            Draft draft = done.draft;
            const QString given = answer.captured(1).trimmed();
            const QString letter = answerLetter(given).value_or(given.toUpper());
            const qsizetype at = letter.size() == 1 ? done.letters.indexOf(letter) : -1;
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
            question->draft.options.append(option.captured(2).trimmed());
            question->letters += answerLetter(option.captured(1)).value_or(option.captured(1));
            continue;
        }
        if (question->draft.options.isEmpty()) {
            // Aiken keeps a question on one line; a second one is taken as a line break.
            question->draft.text += u'\n' + text;
            continue;
        }
        drop(QStringLiteral("после вариантов ответа нет строки ANSWER: с буквой верного ответа"));
        start(line);
    }
    if (question)
        drop(question->draft.options.isEmpty()
                 ? QStringLiteral("нет вариантов ответа «A. …» и строки ANSWER:")
                 : QStringLiteral(
                       "после вариантов ответа нет строки ANSWER: с буквой верного ответа"));
}

QByteArray aikenQuestion(const QString &text, const QStringList &options, int right)
{
    QString out = aikenLine(text) + u'\n';
    for (int i = 0; i < kOptions; ++i)
        out += QStringLiteral("%1. %2\n").arg(letterAt(i)).arg(aikenLine(options[i]));
    out += QStringLiteral("ANSWER: %1\n\n").arg(letterAt(right));
    return out.toUtf8();
}

} // namespace BankFormats
