#pragma once

#include <QString>

// The program file for a program path of the course menu: the path with the platform's suffix
// for executables ("test/test" stays as it is here and becomes "test/test.exe" on Windows).
QString programFile(const QString &programPath);

// Starts the program file as a process of its own, with no arguments and the folder as its
// current directory, without waiting. It outlives the shell and inherits none of the shell's
// open files. False when it did not start, with the reason, for the user, in *error.
bool launchProgram(const QString &program, const QString &folder, QString *error);
