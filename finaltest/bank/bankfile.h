#pragma once

#include <QString>

// The bank's file: found in its folder, checked to be a question bank, and connected to under a
// name of the caller's. Nothing here creates or alters a file the programs open.
namespace BankFile {

inline constexpr auto kFileName = "Test.db";

// Test.db in the folder, whatever the letter case of its name; the exact name when none is there.
QString find(const QString &folder);

enum class Access { ReadWrite, ReadOnly };

// Opens a connection of that name to the bank in the folder, after checking that the file is
// there and may be read (and written, unless read only), and that it holds the table Test with
// the fields of a question bank. Returns the file's path. On failure no connection is left and
// BankError is thrown.
QString connect(const QString &folder, const QString &connection, int busyTimeoutMs,
                Access access = Access::ReadWrite);

// Creates a new, empty bank file. The programs never do this; the tools and tests do.
void create(const QString &path);

} // namespace BankFile
