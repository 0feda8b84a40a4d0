#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The fields of a question record, in the order of the table and of the editor's grid.
enum class Field { Nomer, Vopros, OtvetA, OtvetB, OtvetC, OtvetD, OtvetE, Otvet };

struct FieldInfo
{
    const char *name;
    int size;          // characters a stored text keeps; 0 for the number
    const char *title; // the column title in the editor's grid
    int displayWidth;  // the column width, in characters of the grid's font
};

inline constexpr int kFieldCount = 8;

// One row per field, in field order. The table's schema and every statement on it are made
// from these rows.
inline constexpr std::array<FieldInfo, kFieldCount> kFields{{
    {"Nomer", 0, "Номер вопроса", 16},
    {"Vopros", 200, "Вопрос", 82},
    {"OtvetA", 200, "Ответ А", 240},
    {"OtvetB", 200, "Ответ В", 240},
    {"OtvetC", 200, "Ответ C", 240},
    {"OtvetD", 200, "Ответ D", 240},
    {"OtvetE", 200, "Ответ E", 240},
    {"Otvet", 2, "Правильный ответ", 19},
}};

inline const FieldInfo &fieldInfo(Field field)
{
    return kFields[size_t(field)];
}

// One question of the bank. The number means nothing until the bank has stored the record: any
// 64-bit number, zero and negative ones included, may be a stored record's.
struct QuestionRecord
{
    qint64 nomer = 0;
    std::array<QString, kFieldCount> values; // values[0] is unused: the number lives in nomer

    QString value(Field field) const;
    void setValue(Field field, const QString &text) { values[size_t(field)] = text; }
    bool operator==(const QuestionRecord &) const = default;
};

// Cuts a text to at most `size` characters without splitting a character in two.
QString cutToCharacters(const QString &text, int size);

// The right answer's letter as the bank keeps it, a Latin capital A to D, for a letter typed in
// either case, Latin or its Cyrillic look-alike (А, В, С); nothing for any other text.
std::optional<QString> answerLetter(const QString &typed);

// The one rule of a complete and valid question, held by the editor, its grid and the importers
// of every format alike. The question and the four options must hold more than white space and
// no more characters than their fields keep; the right answer must be a letter A to D as the bank
// keeps it (answerLetter() reads a typed one). The number and the fifth option are free.
enum class Fault { Empty, TooLong, NotALetter };

struct RecordFault
{
    Field field;
    Fault fault;
    bool operator==(const RecordFault &) const = default;
};

// The fault of a value in that field, or nothing.
std::optional<Fault> fieldFault(Field field, const QString &value);
// Every fault of the record, in field order; none when it is a question the test can ask.
QList<RecordFault> questionFaults(const QuestionRecord &record);
