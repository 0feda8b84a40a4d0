#pragma once

#include "bankformats.h"
#include "fuzzcheck.h"

// A question as a file of the format keeps it: GIFT and Aiken trim texts, and Aiken writes a
// line break as a space.
inline QuestionRecord keptBy(BankFormats::Format format, QuestionRecord record)
{
    for (const Field field :
         {Field::Vopros, Field::OtvetA, Field::OtvetB, Field::OtvetC, Field::OtvetD}) {
        QString text = record.value(field);
        if (format == BankFormats::Format::Aiken)
            text.replace(u'\n', u' ');
        if (format == BankFormats::Format::Aiken || format == BankFormats::Format::Gift)
            text = text.trimmed();
        record.setValue(field, text);
    }
    return record;
}

// Reads a question file of one format and holds the reader to what bankformats.h promises:
// only questions the course can ask are taken, each left-out one is reported at a line of the
// file, and what is written of the questions taken reads back as the same questions.
inline void checkReading(BankFormats::Format format, const uint8_t *data, size_t size)
{
    using FuzzCheck::require;
    const QByteArray bytes = FuzzCheck::bytesOf(data, size);
    const BankFormats::Reading reading = BankFormats::read(format, bytes);
    // A lone carriage return ends a line too, as on the old Mac.
    const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1;
    for (const BankFormats::Problem &problem : reading.problems) {
        require(!problem.reason.isEmpty(), "a left-out question says why");
        require(problem.line >= 1 && problem.line <= lines, "a problem is at a line of the file",
                QString::number(problem.line));
    }
    for (const QuestionRecord &record : reading.questions)
        require(BankFormats::unfit(record).isEmpty(), "a question taken fits the bank",
                BankFormats::unfit(record));

    // A file of no questions reads as an empty file, a problem of its own.
    if (reading.questions.isEmpty())
        return;
    const BankFormats::Reading again =
        BankFormats::read(format, BankFormats::write(format, reading.questions));
    require(again.problems.isEmpty(), "what is written reads back without problems",
            again.problems.isEmpty() ? QString() : again.problems.first().reason);
    require(again.questions.size() == reading.questions.size(),
            "what is written reads back as as many questions");
    for (qsizetype i = 0; i < reading.questions.size(); ++i) {
        QuestionRecord written = again.questions[i];
        written.nomer = reading.questions[i].nomer;
        require(written == keptBy(format, reading.questions[i]),
                "what is written reads back as the same question",
                reading.questions[i].value(Field::Vopros));
    }
}
