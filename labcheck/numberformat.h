#pragma once

#include <QString>

// What a number format code shows a number as, read the way a spreadsheet reads it: the first
// section only, texts in quotes and locale tags in brackets set apart.
struct NumberFormat
{
    enum class Kind { General, Number, Currency, Percent, Date, Text };
    Kind kind = Kind::General;
    int decimals = 0;
    bool grouping = false;

    static NumberFormat classify(const QString &code);
    // "денежный с 2 знаками после запятой", as a report names it.
    QString describe() const;
};
