#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

// The formulas both formula engines of the course must compute alike, read from
// formulacases.tsv, whose head describes the lines.
struct FormulaCase
{
    QString name;
    QString formula;
    QString result;
};

struct FormulaCases
{
    QList<std::pair<QString, QString>> sheet; // address and what is typed there
    QString into;
    QList<FormulaCase> cases;
};

// Nothing read when the file is missing or a line is of no known kind.
inline FormulaCases readFormulaCases(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    FormulaCases table;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.value(0) == u"cell" && fields.size() == 3)
            table.sheet.append({fields.at(1), fields.at(2)});
        else if (fields.value(0) == u"into" && fields.size() == 2)
            table.into = fields.at(1);
        else if (fields.value(0) == u"case" && fields.size() == 4)
            table.cases.append({fields.at(1), fields.at(2), fields.at(3)});
        else
            return {};
    }
    return table;
}

// The table's cases as rows of a test's data: "formula" and "result", named by the case.
inline void addFormulaCaseRows(const QString &fileName)
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("result");
    const FormulaCases table = readFormulaCases(fileName);
    QVERIFY(table.cases.size() > 50);
    for (const FormulaCase &row : table.cases)
        QTest::newRow(qPrintable(row.name)) << row.formula << row.result;
}

// Whether what an engine gave matches a result of the table: a number (a double) to nine
// significant digits, anything else (an error, a truth value, a text in quotes) as written.
inline bool matchesResult(const QString &result, const QVariant &got)
{
    const int type = got.typeId();
    if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong)
        return got.toString() == result;
    bool ok = false;
    const double expected = QString(result).replace(u',', u'.').toDouble(&ok);
    return ok && std::abs(got.toDouble() - expected) <= 1e-9 * std::max(1.0, std::abs(expected));
}
