#pragma once

#include <QString>

// The program file for a program path of the course menu: the path with the platform's suffix
// for executables ("test/test" stays as it is here and becomes "test/test.exe" on Windows).
QString programFile(const QString &programPath);

// Starts the program at the relative path as a process of its own, with no arguments, in the
// current directory, without waiting; it outlives the shell. A missing program starts nothing.
bool launchProgram(const QString &programPath);
