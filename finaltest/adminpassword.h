#pragma once

#include <QByteArray>
#include <QString>

// The administrator password lives as an Argon2id hash (libsodium's encoded string) under the
// key AdminPassword of the settings file beside the program. The password itself is never
// stored, printed or shown.
class AdminPassword
{
public:
    static constexpr auto kSettingsFileName = "test.ini";

    // The settings file in a folder.
    static QString settingsPath(const QString &folder);

    // The stored hash, or an empty array when the file or the key is missing.
    static QByteArray load(const QString &settingsPath);
    // Whether the password matches the stored hash. An empty hash matches nothing.
    static bool verify(const QByteArray &hash, const QString &password);
    // Hashes the password and writes it under AdminPassword, keeping the file's other lines.
    // The file is replaced atomically and is readable by its owner alone. False on failure,
    // with the reason in *error.
    static bool store(const QString &settingsPath, const QString &password, QString *error);
};
