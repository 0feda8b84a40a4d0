#pragma once

#include "settingsfile.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// The administrator password lives as an Argon2id hash (libsodium's encoded string) under the
// key AdminPassword of the settings file beside the program. The password itself is never
// stored, printed or shown. Only a regular file of a few kilobytes is taken for the settings
// file: a link, a folder, a pipe or a device in its place is refused, never followed or read.
class AdminPassword
{
public:
    static constexpr auto kSettingsFileName = SettingsFile::kFileName;
    static constexpr qint64 kMaxSettingsBytes = SettingsFile::kMaxBytes;
    // The longest password set-admin-password takes, in characters.
    static constexpr int kMaxPasswordCharacters = 1024;

    // The settings file in a folder.
    static QString settingsPath(const QString &folder);

    // The hash the settings file holds, empty when there is no file or no password in it. Throws
    // BankError with why what is there cannot be used, in the user's words: the file is no
    // regular file, is too large or cannot be read, or its hash is not one store() makes (of
    // another kind, or costing more to check than store() sets).
    static QByteArray load(const QString &settingsPath);

    // Why the bytes typed as a new password cannot be one, or nothing, when *password then
    // holds it: a password is UTF-8 text of 1 to kMaxPasswordCharacters characters, not all
    // white space, with no control characters.
    static QString refusalOf(const QByteArray &typed, QString *password);

    // Whether the password matches the stored hash. An empty hash matches nothing. Takes as
    // long as Argon2id does: keep it off a window's thread.
    static bool verify(const QByteArray &hash, const QString &password);
    // verify() on a thread of its own; `done` runs on the context's thread with the answer,
    // unless the context is gone by then.
    static void verifyInBackground(QObject *context, const QByteArray &hash,
                                   const QString &password, std::function<void(bool)> done);
    // Hashes the password and writes it under AdminPassword, keeping the file's other lines.
    // The file is replaced through a new file in the same folder, readable by its owner alone;
    // nothing outside the folder is written. Throws BankError.
    static void store(const QString &settingsPath, const QString &password);
};
