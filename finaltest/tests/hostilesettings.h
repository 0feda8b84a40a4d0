#pragma once

#include "adminpassword.h"
#include "outcome.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTest>

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

// The settings files an attacker or a careless administrator leaves in the program folder, one
// table for the password tool and the access window alike.
namespace HostileSettings {

inline const QString kPassword = QStringLiteral("Сезам1");

// The hash set-admin-password makes of kPassword.
inline QByteArray ownHash()
{
    static const QByteArray hash = [] {
        QTemporaryDir dir;
        const QString settings = AdminPassword::settingsPath(dir.path());
        succeeds([&settings] { AdminPassword::store(settings, kPassword); });
        return loaded(settings).hash;
    }();
    return hash;
}

inline QByteArray settingsWith(const QByteArray &hash)
{
    return "[General]\nAdminPassword=\"" + hash + "\"\n";
}

// The columns: the case, words of the message it gives, and whether set-admin-password may
// write over it (a hash that is not its own) instead of refusing it.
inline void addRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("replaceable");
    const QString notRegular = QStringLiteral("не является обычным файлом");
    const QString notOwn = QStringLiteral("задан не программой set-admin-password");
    QTest::newRow("link to a file outside") << "link" << notRegular << false;
    QTest::newRow("link to /dev/zero") << "devzero" << notRegular << false;
    QTest::newRow("FIFO") << "fifo" << notRegular << false;
    QTest::newRow("directory") << "directory" << notRegular << false;
    QTest::newRow("over-size file") << "oversize" << QStringLiteral("больше 16 КБ") << false;
    QTest::newRow("unreadable file")
        << "unreadable" << QStringLiteral("Нет доступа к файлу") << false;
    QTest::newRow("forged cost") << "forged" << notOwn << true;
    QTest::newRow("garbage") << "garbage" << notOwn << true;
    QTest::newRow("argon2i hash") << "argon2i" << notOwn << true;
    QTest::newRow("scrypt hash") << "scrypt" << notOwn << true;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Makes the case's test.ini in `folder`; `outside` is a folder elsewhere for a link to reach.
inline void make(const QString &kind, const QString &folder, const QString &outside)
{
    const QString ini = AdminPassword::settingsPath(folder);
    const QByteArray iniName = QFile::encodeName(ini);
    QFile::remove(ini);
    if (kind == QLatin1String("link")) {
        const QString secret = QDir(outside).filePath(QStringLiteral("secret.txt"));
        writeFile(secret, "не трогать\n");
        QVERIFY(QFile::link(secret, ini));
    } else if (kind == QLatin1String("devzero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(iniName.constData(), 0644), 0);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(ini));
        writeFile(QDir(ini).filePath(QStringLiteral("inside")), "x");
    } else if (kind == QLatin1String("oversize")) {
        writeFile(ini, QByteArray("; пояснение к настройкам\n").repeated(2000) +
                           settingsWith(ownHash()));
    } else if (kind == QLatin1String("unreadable")) {
        writeFile(ini, settingsWith(ownHash()));
        QCOMPARE(chmod(iniName.constData(), 0), 0);
    } else if (kind == QLatin1String("forged")) {
        // A right hash whose stated cost was raised to a gigabyte and ten passes.
        QByteArray hash = ownHash();
        QVERIFY(hash.contains("m=65536,t=2,"));
        writeFile(ini, settingsWith(hash.replace("m=65536,t=2,", "m=1048576,t=10,")));
    } else if (kind == QLatin1String("own")) {
        writeFile(ini, settingsWith(ownHash()));
    } else if (kind == QLatin1String("garbage")) {
        writeFile(ini, settingsWith("зелёный слон"));
    } else {
        QVERIFY(sodium_init() >= 0);
        const QByteArray password = kPassword.toUtf8();
        char hash[crypto_pwhash_STRBYTES] = {};
        const int rc =
            kind == QLatin1String("argon2i")
                ? crypto_pwhash_argon2i_str(hash, password.constData(), quint64(password.size()),
                                            crypto_pwhash_argon2i_OPSLIMIT_MIN,
                                            crypto_pwhash_argon2i_MEMLIMIT_MIN)
                : crypto_pwhash_scryptsalsa208sha256_str(
                      hash, password.constData(), quint64(password.size()),
                      crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_INTERACTIVE,
                      crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_INTERACTIVE);
        QCOMPARE(rc, 0);
        writeFile(ini, settingsWith(hash));
    }
}

// Every entry under the folders with its kind, mode and content (a file's digest, a link's
// target), to tell that nothing changed. A pipe or a device is never opened.
inline QMap<QString, QString> snapshot(const QStringList &folders)
{
    QMap<QString, QString> entries;
    for (const QString &folder : folders) {
        QDirIterator it(folder,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info = {};
            if (lstat(QFile::encodeName(path).constData(), &info) != 0)
                continue;
            QString content;
            if (S_ISLNK(info.st_mode)) {
                content = QFile::symLinkTarget(path);
            } else if (S_ISREG(info.st_mode)) {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    content = QString::fromLatin1(
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                            .toHex());
            }
            entries.insert(
                path,
                QStringLiteral("%1 %2 %3").arg(info.st_mode, 0, 8).arg(info.st_size).arg(content));
        }
    }
    return entries;
}

} // namespace HostileSettings
