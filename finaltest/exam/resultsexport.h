#pragma once

#include "journal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The journal's rows as the teacher takes them away: a CSV file that a Russian spreadsheet
// program opens as it is (UTF-8 with a byte order mark, ";" between the fields, CRLF), or an
// .xlsx workbook written by libxlsxwriter.
namespace ResultsExport {

// The column titles, and a row's texts in the same order (times in local time).
QStringList titles();
QStringList row(const JournalEntry &entry);

QByteArray csv(const QList<JournalEntry> &entries);

// Writes the file in one step: through a new file beside it, renamed over the name at the end,
// so that a failed write leaves no half of a file. Throws BankError.
void writeCsv(const QString &path, const QList<JournalEntry> &entries);
void writeXlsx(const QString &path, const QList<JournalEntry> &entries);

} // namespace ResultsExport
