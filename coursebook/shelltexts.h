#pragma once

#include <QString>

// The words of the course shell's own windows, apart from the course menu, whose captions are
// part of the page map's table. A box about a browser pane that will not load shows the loader's
// own error text.
namespace ShellTexts {

inline const QString kCourseTitle = QStringLiteral("Электронный табличный процессор MS Excel");

} // namespace ShellTexts
