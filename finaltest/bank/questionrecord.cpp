/*
 * Reads, cuts and checks the texts of a question record. questionFaults() runs fieldFault() over
 * the text fields, and fieldFault() in turn asks answerLetter() whether the stored answer is
 * already in the form the bank keeps.
 */
#include "questionrecord.h"

QString QuestionRecord::value(Field field) const
{
    return field == Field::Nomer ? QString::number(nomer) : values[size_t(field)];
}

QString cutToCharacters(const QString &text, int size)
{
    // A character outside the basic plane takes two UTF-16 units; both stay or both go.
    qsizetype units = 0;
    // Counts characters in n and UTF-16 units in units: a pair takes one step of n but two units.
    for (int n = 0; n < size && units < text.size(); ++n) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

std::optional<QString> answerLetter(const QString &typed)
{
    static const QString kLatin = QStringLiteral("ABCD");
    static const QString kCyrillic = QStringLiteral("АВС"); // look like A, B and C
    if (typed.size() != 1)
        return std::nullopt;
    const QChar letter = typed.at(0).toUpper();
    for (int i = 0; i < kLatin.size(); ++i) {
        if (letter == kLatin.at(i) || (i < kCyrillic.size() && letter == kCyrillic.at(i)))
            return QString(kLatin.at(i));
    }
    return std::nullopt;
}

std::optional<Fault> fieldFault(Field field, const QString &value)
{
    if (field == Field::Nomer || field == Field::OtvetE)
        return std::nullopt;
    if (value.trimmed().isEmpty())
        return Fault::Empty;
    // The value must equal its own normalised form: "A" passes, while "a" is NotALetter although
    // answerLetter() can read it.
    if (field == Field::Otvet)
        return answerLetter(value) == value ? std::nullopt : std::optional(Fault::NotALetter);
    if (value.toUcs4().size() > fieldInfo(field).size)
        return Fault::TooLong;
    return std::nullopt;
}

QList<RecordFault> questionFaults(const QuestionRecord &record)
{
    QList<RecordFault> faults;
    // Starts at 1, because values[0] is unused and the number cannot be at fault.
    for (int i = 1; i < kFieldCount; ++i) {
        if (const std::optional<Fault> fault = fieldFault(Field(i), record.values[size_t(i)]))
            faults.append({Field(i), *fault});
    }
    return faults;
}
