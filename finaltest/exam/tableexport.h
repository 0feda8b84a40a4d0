#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct lxw_workbook;
struct lxw_worksheet;

// What the teacher's exports share: a table as a CSV for spreadsheet programs and as an xlsx
// workbook, each written in place of the named file in one step, never through a named pipe, a
// device or a socket. Failures are BankErrors with the file's name.
namespace TableExport {

// A text that may start like a formula, made text for a spreadsheet program that opens the CSV:
// a leading apostrophe.
QString inert(const QString &text);

// One field of a semicolon-separated CSV, quoted where it must be.
QString csvField(const QString &text);

// The rows, header first, as the CSV's bytes: UTF-8 with its byte order mark, so that a
// spreadsheet program reads the Cyrillic right, and Windows' line ends.
QByteArray csv(const QList<QStringList> &rows);

void writeFile(const QString &path, const QByteArray &bytes);

// A workbook of one sheet written by `fill`; the header row is bold and stays in view.
void writeWorkbook(const QString &path, const char *sheetName, const QStringList &header,
                   const std::function<double(int column)> &columnWidth,
                   const std::function<void(lxw_workbook *, lxw_worksheet *)> &fill);

} // namespace TableExport
