#include "adminpassword.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace {

const QByteArray kKey = QByteArrayLiteral("AdminPassword");

bool initSodium()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The key of an ini line, or an empty array for comments, sections and blank lines.
QByteArray keyOf(const QByteArray &line)
{
    const int eq = line.indexOf('=');
    return eq < 0 ? QByteArray() : line.left(eq).trimmed();
}

} // namespace

QString AdminPassword::settingsPath(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(kSettingsFileName));
}

QByteArray AdminPassword::load(const QString &settingsPath)
{
    QFile file(settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (keyOf(line) == kKey) {
            QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return QByteArray();
}

bool AdminPassword::verify(const QByteArray &hash, const QString &password)
{
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES || !initSodium())
        return false;
    QByteArray stored = hash;
    stored.append('\0');
    QByteArray utf8 = password.toUtf8();
    const bool ok =
        crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    return ok;
}

bool AdminPassword::store(const QString &settingsPath, const QString &password, QString *error)
{
    if (!initSodium()) {
        *error = QStringLiteral("libsodium не запускается.");
        return false;
    }
    char hash[crypto_pwhash_STRBYTES];
    QByteArray utf8 = password.toUtf8();
    const int rc =
        crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (rc != 0) {
        *error = QStringLiteral("Не хватило памяти, чтобы вычислить хеш пароля.");
        return false;
    }

    QList<QByteArray> lines;
    QFile old(settingsPath);
    if (old.open(QIODevice::ReadOnly)) {
        lines = old.readAll().split('\n');
        old.close();
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    const QByteArray entry = kKey + "=\"" + QByteArray(hash) + '"';
    bool replaced = false;
    for (QByteArray &line : lines) {
        if (keyOf(line) == kKey) {
            line = entry;
            replaced = true;
        }
    }
    if (!replaced) {
        if (lines.isEmpty())
            lines << QByteArrayLiteral("[General]");
        lines << entry;
    }

    QSaveFile file(settingsPath);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(lines.join('\n') + '\n') < 0 || !file.commit()) {
        *error = QStringLiteral("Не удалось записать файл %1: %2")
                     .arg(QDir::toNativeSeparators(settingsPath), file.errorString());
        return false;
    }
    return true;
}
