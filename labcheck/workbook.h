#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A student's saved workbook (.xlsx, .xlsm or .ods) as the spreadsheet program left it, read by
// orcus: each cell's value as saved, its formula and its number format, the defined names. An
// input can be changed and the formulas that depend on it computed again by ixion.
class Workbook
{
public:
    struct Cell
    {
        enum class Kind { Empty, Number, Text, Error };
        Kind kind = Kind::Empty;
        double number = 0;
        QString text;
        // The formula in English notation with its references as written ("SUM(D2:D9)",
        // "B2*Курс"); empty for a typed value.
        QString formula;
        // The number format's code ("#,##0.00 [$₽-419]", "0.0%"); empty for General.
        QString numberFormat;
        // The value could not be computed again after an input changed.
        bool stale = false;

        bool isFormula() const { return !formula.isEmpty(); }
    };

    struct Name
    {
        QString name;
        QString refersTo;
    };

    // The largest file read at all: a lab's workbook is a few tens of kilobytes.
    static constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

    // Reads the file at path; on failure returns nothing and *error says in Russian why.
    static std::unique_ptr<Workbook> open(const QString &path, QString *error);
    // The same from the file's bytes.
    static std::unique_ptr<Workbook> fromBytes(const QByteArray &bytes, QString *error);

    ~Workbook();

    QStringList sheetNames() const;
    // The sheet's index by its name, letter case aside; -1 when there is none.
    int sheetIndex(const QString &name) const;
    Cell cell(int sheet, int row, int column) const;
    QList<Name> names() const;
    bool hasMacros() const;
    // Whether the reader sees the cells' number formats: it does in .xlsx, not in .ods.
    bool knowsFormats() const;

    // Puts a number into a cell and computes again every formula that depends on it.
    void setNumber(int sheet, int row, int column, double value);

private:
    Workbook();
    struct Private;
    std::unique_ptr<Private> m_impl;
};
