#include "questionrecord.h"

QString QuestionRecord::value(Field field) const
{
    return field == Field::Nomer ? QString::number(nomer) : values[size_t(field)];
}

QString cutToCharacters(const QString &text, int size)
{
    // A character outside the basic plane takes two UTF-16 units; both stay or both go.
    qsizetype units = 0;
    for (int n = 0; n < size && units < text.size(); ++n) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}
