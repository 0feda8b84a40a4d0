#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The settings file beside the test program, test.ini: a few "Key=value" lines. Only a regular
// file of a few kilobytes is taken for it: a link, a folder, a pipe or a device in its place is
// refused, never followed or read.
namespace SettingsFile {

inline constexpr auto kFileName = "test.ini";
// A settings file holds a few lines; a larger one is refused unread.
inline constexpr qint64 kMaxBytes = 16 * 1024;

// The settings file in a folder.
QString path(const QString &folder);

struct Contents
{
    bool exists = false;
    QByteArray bytes;
    // The file's permission bits, owner and group, when it could be read.
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
};

// Reads the file without following a link, without waiting on a pipe and without reading more
// than a settings file holds. A missing file reads as empty; one that cannot be used throws
// BankError with the reason in the user's words.
Contents read(const QString &path);

// The key of a line, or an empty array for comments, sections and blank lines.
QByteArray keyOf(const QByteArray &line);

// The value of the first line with that key, trimmed and without surrounding double quotes;
// nothing when no line has the key.
std::optional<QByteArray> value(const QByteArray &bytes, const QByteArray &key);

// The path as the user reads it.
QString shown(const QString &path);

} // namespace SettingsFile
