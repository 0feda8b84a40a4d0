#pragma once

#include "labdescription.h"

#include <QList>
#include <QString>

class Workbook;

// The outcome of one step of a lab on one student's workbook.
struct StepResult
{
    enum class Status { Passed, Failed, Teacher };
    QString name;
    Status status = Status::Passed;
    // For a failed step, what was found ("Прайс!C3: число введено вручную вместо формулы");
    // for a step the teacher checks, what to look at.
    QString found;
    QString hint;
};

// Checks a workbook against a lab's description, step by step.
class LabChecker
{
public:
    explicit LabChecker(const LabDescription &lab) : m_lab(lab) {}

    QList<StepResult> check(Workbook &book) const;

    // A formula as a Russian spreadsheet shows it: "=СУММ(D2:D9)" for "SUM(D2:D9)".
    static QString russianFormula(const QString &formula);
    // The English name of a function written in Russian or English ("СУММ" → "SUM").
    static QString englishFunction(const QString &name);

private:
    QStringList failures(const LabCheck &check, const LabStep &step, const Workbook &book,
                         QStringList *unchecked) const;

    LabDescription m_lab;
};
