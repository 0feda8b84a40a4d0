#pragma once

#include "formatreading.h"

// Aiken: a question on one line, then "A. …" lines and an ANSWER: line.
namespace BankFormats {

void readAiken(LineReader &lines, Collector &out);
// A question as Aiken writes it, followed by a blank line. Aiken keeps no line break: each
// becomes a space.
QByteArray aikenQuestion(const QString &text, const QStringList &options, int right);

} // namespace BankFormats
