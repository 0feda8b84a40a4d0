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

void readAiken(LineReader &lines, Collector &out)
{
    struct Pending
    {
        Draft draft;
        QString letters;
        QString fault; // of the first line that is no text
        int badLine = 0;
        qsizetype size = 0;
    };
    std::optional<Pending> question;
    const auto drop = [&](const QString &reason) {
        if (!question->fault.isEmpty())
            out.refuse(question->badLine, question->fault);
        else
            out.refuse(question->draft.line, reason);
        question.reset();
    };
    const auto start = [&](const Line &line) {
        question.emplace();
        question->draft.line = line.number;
        question->draft.text = line.text.trimmed();
        question->fault = line.fault;
        question->badLine = line.number;
        question->size = line.text.size();
    };

    Line line;
    while (lines.next(line)) {
        const QString text = line.text.trimmed();
        if (text.isEmpty() && !line.bad()) {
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
        if (line.bad() && question->fault.isEmpty()) {
            question->fault = line.fault;
            question->badLine = line.number;
        }
        // A question that never ends is dropped rather than held whole.
        question->size += line.text.size() + 1;
        if (question->size > kMaxQuestionChars) {
            out.refuse(question->draft.line, questionTooLong());
            question.reset();
            continue;
        }
        const QRegularExpressionMatch answer = kAikenAnswer.match(text);
        if (answer.hasMatch()) {
            Pending done = *question;
            question.reset();
            if (!done.fault.isEmpty()) {
                out.refuse(done.badLine, done.fault);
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
