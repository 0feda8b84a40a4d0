#pragma once

#include "labchecker.h"

#include <QList>
#include <QString>

// What the check says about the files it read: one file's steps line by line, or several files
// as a table of files × steps, as text for the terminal or as CSV for a spreadsheet.
class LabReport
{
public:
    struct File
    {
        QString name;
        // Why the file could not be read as a workbook; empty when it was.
        QString error;
        QList<StepResult> steps;
    };

    explicit LabReport(const LabDescription &lab) : m_lab(lab) {}
    void add(const File &file) { m_files.append(file); }

    QString text() const;
    // Semicolons between fields, as a Russian spreadsheet opens a CSV file.
    QString csv() const;
    // 0 every checkable step of every file passed, 1 some step failed, 2 some file unreadable.
    int exitCode() const;

private:
    QString fileText(const File &file) const;
    QString table() const;

    LabDescription m_lab;
    QList<File> m_files;
};
