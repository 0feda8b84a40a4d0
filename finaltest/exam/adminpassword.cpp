/*
 * Turns a typed password into an Argon2id hash kept in a settings file, and checks later entries
 * against it. Typed bytes pass refusalOf() to become text, store() hashes that text and rewrites
 * the file, and load() brings the hash back for verify() or verifyInBackground(). No password or
 * hash is held between calls; the file carries the hash from one to the next. load() accepts a
 * hash only within the cost limits store() hashes with, so the two must change together.
 */
#include "adminpassword.h"

#include "bankerror.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kKey = QByteArrayLiteral("AdminPassword");

// What store() sets, and so the most a stored hash may cost to check.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// In bytes, while the m= field of a hash counts KiB: 64 MiB here is m=65536 there, hence the
// division by 1024 in isOwnKind().
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool initSodium()
{
    // sodium_init() gives 1 when the library is already set up, so only a negative result is a
    // failure. The static runs it once, even with several threads checking.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Whether a hash is of the kind store() makes and costs no more to check:
// $argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<hash>.
bool isOwnKind(const QByteArray &hash)
{
    // The leading '$' yields an empty first part, so a whole hash splits into six: "", "argon2id",
    // "v=19", "m=65536,t=2,p=1", salt, hash.
    const QList<QByteArray> parts = hash.split('$');
    if (hash.size() >= crypto_pwhash_STRBYTES || parts.size() != 6 || !parts[0].isEmpty() ||
        parts[1] != "argon2id" || parts[2] != "v=19" || parts[4].isEmpty() || parts[5].isEmpty())
        return false;
    const QList<QByteArray> costs = parts[3].split(',');
    if (costs.size() != 3 || !costs[0].startsWith("m=") || !costs[1].startsWith("t=") ||
        costs[2] != "p=1")
        return false;
    bool memoryOk = false;
    bool passesOk = false;
    const qulonglong kibibytes = costs[0].mid(2).toULongLong(&memoryOk);
    const qulonglong passes = costs[1].mid(2).toULongLong(&passesOk);
    return memoryOk && passesOk && kibibytes >= 1 && kibibytes <= kMemLimit / 1024 && passes >= 1 &&
           passes <= kOpsLimit;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write() may take only part of the bytes, so each turn goes on from what is done; a call
        // interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QString AdminPassword::settingsPath(const QString &folder)
{
    return SettingsFile::path(folder);
}

QByteArray AdminPassword::load(const QString &settingsPath)
{
    const SettingsFile::Contents file = SettingsFile::read(settingsPath);
    const QByteArray value = SettingsFile::value(file.bytes, kKey).value_or(QByteArray());
    if (!value.isEmpty() && !isOwnKind(value))
        throw BankError(QStringLiteral("Пароль администратора в файле %1 задан не программой "
                                       "set-admin-password. Задайте его заново этой программой.")
                            .arg(SettingsFile::shown(settingsPath)));
    return value;
}

QString AdminPassword::refusalOf(const QByteArray &typed, QString *password)
{
    // Stateless makes a sequence cut off at the end of the input an error instead of a state kept
    // for a next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(typed);
    if (decoder.hasError())
        return QStringLiteral("Пароль набран не в кодировке UTF-8. Наберите его в терминале с "
                              "кодировкой UTF-8.");
    if (text.isEmpty())
        return QStringLiteral("Пустой пароль не принимается.");
    // Counted in code points: a character outside the basic plane takes two QChars but counts
    // once.
    if (text.toUcs4().size() > kMaxPasswordCharacters)
        return QStringLiteral("Пароль длиннее %1 символов не принимается.")
            .arg(kMaxPasswordCharacters);
    if (text.trimmed().isEmpty())
        return QStringLiteral("Пароль из одних пробелов не принимается.");
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("Пароль с управляющими символами не принимается: в окне "
                                  "программы их не набрать.");
    }
    *password = text;
    return QString();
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

void AdminPassword::verifyInBackground(QObject *context, const QByteArray &hash,
                                       const QString &password, std::function<void(bool)> done)
{
    // Shared by both lambdas, so the answer outlives this call. The thread writes it before
    // finished() and `done` reads it after, so no lock is needed.
    auto accepted = std::make_shared<bool>(false);
    QThread *check =
        QThread::create([hash, password, accepted] { *accepted = verify(hash, password); });
    // Tied to the thread object itself, so it is freed even when the context is gone and `done`
    // never runs.
    QObject::connect(check, &QThread::finished, check, &QObject::deleteLater);
    QObject::connect(check, &QThread::finished, context,
                     [accepted, done = std::move(done)] { done(*accepted); });
    check->start();
}

void AdminPassword::store(const QString &settingsPath, const QString &password)
{
    const SettingsFile::Contents old = SettingsFile::read(settingsPath);
    if (!initSodium())
        throw BankError(QStringLiteral("libsodium не запускается."));
    char hash[crypto_pwhash_STRBYTES];
    QByteArray utf8 = password.toUtf8();
    const int rc =
        crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), kOpsLimit, kMemLimit);
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (rc != 0)
        throw BankError(QStringLiteral("Не хватило памяти, чтобы вычислить хеш пароля."));

    // "[General]\n" splits into "[General]" and an empty part; dropping the latter keeps rewrites
    // from adding a blank line each time.
    QList<QByteArray> lines = old.bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QByteArray entry = kKey + "=\"" + QByteArray(hash) + '"';
    bool replaced = false;
    // No early exit: if the key stands on several lines, each gets the new hash and no old one
    // survives.
    for (QByteArray &line : lines) {
        if (SettingsFile::keyOf(line) == kKey) {
            line = entry;
            replaced = true;
        }
    }
    if (!replaced) {
        if (lines.isEmpty())
            lines << QByteArrayLiteral("[General]");
        lines << entry;
    }

    // A new file beside the old one, made for this write alone (0600, never an existing
    // name), then renamed over the old name: a link in its place is replaced, not followed.
    // It keeps the old file's owner, group and group rights, so that a file an administrator
    // gave to the teachers' group stays theirs; others never get to read the hash.
    QByteArray temporary = QFile::encodeName(QFileInfo(settingsPath).absolutePath() +
                                             QStringLiteral("/.test.ini.XXXXXX"));
    // The errno of the first failure. Later steps run only while it is 0, except close(), which
    // must always run.
    int reason = 0;
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = errno;
    } else {
        if (old.exists) {
            // Only root may give a file away; anyone else keeps the file as their own.
            if (geteuid() == 0 && ::fchown(fd, old.owner, old.group) != 0)
                reason = errno;
            // Mode 0644 becomes 0640, and 0440 becomes 0640.
            if (!reason && ::fchmod(fd, (old.mode & 0660) | 0600) != 0)
                reason = errno;
        }
        // Flushed before the rename, so that a crash cannot leave the settings name on unwritten
        // contents. EIO stands in when errno is 0, which would otherwise pass for success.
        if (!reason && (!writeAll(fd, lines.join('\n') + '\n') || ::fsync(fd) != 0))
            reason = errno ? errno : EIO;
        if (::close(fd) != 0 && !reason)
            reason = errno;
        if (!reason && ::rename(temporary.constData(), QFile::encodeName(settingsPath)) != 0)
            reason = errno;
        // The old file is still in place on any failure; only the temporary one goes.
        if (reason)
            ::unlink(temporary.constData());
    }
    if (reason)
        throw BankError(
            QStringLiteral("Не удалось записать файл %1: %2.")
                .arg(SettingsFile::shown(settingsPath), QString::fromLocal8Bit(strerror(reason))));
}
