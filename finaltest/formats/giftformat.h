#pragma once

#include "formatreading.h"

// Moodle's GIFT: a question a block of lines, its options between braces.
namespace BankFormats {

void readGift(LineReader &lines, Collector &out);
// A question as GIFT writes it, followed by a blank line.
QByteArray giftQuestion(const QString &title, const QString &text, const QStringList &options,
                        int right);

} // namespace BankFormats
