#pragma once

#include "formatreading.h"

// A CSV table as a Russian spreadsheet program saves and opens it: ";" between the fields, a
// header row, the right answer's letter in the last column.
namespace BankFormats {

void readCsv(QIODevice *device, Collector &out);
// What starts a file: the byte order mark and the header row.
QByteArray csvStart();
QByteArray csvLine(const QString &text, const QStringList &options, int right);

} // namespace BankFormats
