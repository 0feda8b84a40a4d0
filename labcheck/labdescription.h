#pragma once

#include "numberformat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A cell or a rectangle of cells on a named sheet, as "Прайс!C2:C7" or "'Оборудование 2026'!B1".
struct SheetRange
{
    QString sheet;
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    // The "$" marks the first corner is written with.
    bool absoluteRow = false;
    bool absoluteColumn = false;

    static std::optional<SheetRange> parse(const QString &text);
    int count() const { return (lastRow - firstRow + 1) * (lastColumn - firstColumn + 1); }
    // "Прайс!C2", "$B$1" with its marks when asked.
    static QString cellName(int row, int column, bool absoluteRow = false,
                            bool absoluteColumn = false);
    QString text() const;
};

// One thing a step checks in the saved workbook.
struct LabCheck
{
    enum class Kind { Sheet, Order, Value, Text, Formula, Function, Absolute, Format, Defined };
    Kind kind = Kind::Value;
    SheetRange range;
    QList<double> numbers;
    QStringList texts;
    // Function: the function's name as the description writes it (СУММ or SUM).
    // Sheet: the sheet's name. Defined: the name.
    QString word;
    // Order: the sheets' names in the order the tabs must show them.
    QStringList sheets;
    // Absolute and Defined: the cell referred to, with the "$" marks asked for.
    SheetRange reference;
    // Format: the kind, and the decimals when they are asked for (-1: any).
    NumberFormat::Kind format = NumberFormat::Kind::General;
    int decimals = -1;
    bool grouping = false;
};

struct LabStep
{
    QString name;
    QString hint;
    // Not checked from the file: what the teacher looks at instead.
    QString teacher;
    double tolerance = 0.005;
    // An input changed before the step's checks and put back after them.
    std::optional<SheetRange> setCell;
    double setValue = 0;
    QList<LabCheck> checks;
};

// A lab's checkable steps, read from the text file beside the lab's page (labaN.check.ini) that
// a teacher can read and change.
struct LabDescription
{
    static constexpr qint64 kMaxFileSize = 256 * 1024;
    static constexpr int kMaxSteps = 60;

    int number = 0;
    QString caption;
    QList<LabStep> steps;

    static std::optional<LabDescription> parse(const QByteArray &bytes, const QString &fileName,
                                               QString *error);
    static std::optional<LabDescription> load(const QString &path, QString *error);
};
