#pragma once

#include <QString>

// The title every message box of a program carries: the executable's file name up to its first
// dot, first letter in upper case and the rest in lower case ("test" gives "Test").
QString programTitle();
QString programTitleFor(const QString &executablePath);
