#pragma once

#include <QString>

namespace BankFormats {

// A text of HTML as plain text: tags dropped, entities decoded, <br> and the ends of paragraphs
// as line breaks, runs of white space as one space.
QString plainFromHtml(const QString &html);

} // namespace BankFormats
