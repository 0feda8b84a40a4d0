#include "adminpassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kKey = QByteArrayLiteral("AdminPassword");

// What store() sets, and so the most a stored hash may cost to check.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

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

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString notRegular(const QString &path)
{
    return QStringLiteral("%1 не является обычным файлом (это ссылка, папка, канал или "
                          "устройство). Удалите его; пароль администратора задаётся программой "
                          "set-admin-password.")
        .arg(shown(path));
}

QString noAccess(const QString &path)
{
    return QStringLiteral("Нет доступа к файлу %1.").arg(shown(path));
}

struct SettingsFile
{
    bool exists = false;
    QByteArray content;
    QString error;
};

// Reads the settings file without following a link, without waiting on a pipe and without
// reading more than a settings file holds.
SettingsFile readSettings(const QString &path)
{
    SettingsFile file;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return file;
        file.exists = true;
        if (errno == ELOOP)
            file.error = notRegular(path);
        else if (errno == EACCES || errno == EPERM)
            file.error = noAccess(path);
        else
            file.error = QStringLiteral("Не удалось открыть файл %1: %2.")
                             .arg(shown(path), QString::fromLocal8Bit(strerror(errno)));
        return file;
    }
    file.exists = true;
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        file.error = notRegular(path);
    } else {
        // One byte past the limit tells a file that grew beyond it since fstat().
        file.content.resize(AdminPassword::kMaxSettingsBytes + 1);
        qsizetype total = 0;
        while (info.st_size <= AdminPassword::kMaxSettingsBytes && total < file.content.size()) {
            const ssize_t n =
                ::read(fd, file.content.data() + total, size_t(file.content.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                file.error = errno == EACCES
                                 ? noAccess(path)
                                 : QStringLiteral("Не удалось прочитать файл %1: %2.")
                                       .arg(shown(path), QString::fromLocal8Bit(strerror(errno)));
                break;
            }
            if (n == 0)
                break;
            total += n;
        }
        file.content.truncate(total);
        if (info.st_size > AdminPassword::kMaxSettingsBytes ||
            total > AdminPassword::kMaxSettingsBytes)
            file.error = QStringLiteral("Файл %1 больше %2 КБ: это не файл настроек программы.")
                             .arg(shown(path))
                             .arg(AdminPassword::kMaxSettingsBytes / 1024);
    }
    ::close(fd);
    if (!file.error.isEmpty())
        file.content.clear();
    return file;
}

// Whether a hash is of the kind store() makes and costs no more to check:
// $argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<hash>.
bool isOwnKind(const QByteArray &hash)
{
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
    return QDir(folder).filePath(QLatin1String(kSettingsFileName));
}

AdminPassword::Stored AdminPassword::load(const QString &settingsPath)
{
    const SettingsFile file = readSettings(settingsPath);
    if (!file.error.isEmpty())
        return {QByteArray(), file.error};
    for (const QByteArray &line : file.content.split('\n')) {
        if (keyOf(line) != kKey)
            continue;
        QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        if (!value.isEmpty() && !isOwnKind(value))
            return {QByteArray(),
                    QStringLiteral("Пароль администратора в файле %1 задан не программой "
                                   "set-admin-password. Задайте его заново этой программой.")
                        .arg(shown(settingsPath))};
        return {value, QString()};
    }
    return {};
}

QString AdminPassword::refusalOf(const QByteArray &typed, QString *password)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(typed);
    if (decoder.hasError())
        return QStringLiteral("Пароль набран не в кодировке UTF-8. Наберите его в терминале с "
                              "кодировкой UTF-8.");
    if (text.isEmpty())
        return QStringLiteral("Пустой пароль не принимается.");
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

bool AdminPassword::store(const QString &settingsPath, const QString &password, QString *error)
{
    const SettingsFile old = readSettings(settingsPath);
    if (!old.error.isEmpty()) {
        *error = old.error;
        return false;
    }
    if (!initSodium()) {
        *error = QStringLiteral("libsodium не запускается.");
        return false;
    }
    char hash[crypto_pwhash_STRBYTES];
    QByteArray utf8 = password.toUtf8();
    const int rc =
        crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), kOpsLimit, kMemLimit);
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (rc != 0) {
        *error = QStringLiteral("Не хватило памяти, чтобы вычислить хеш пароля.");
        return false;
    }

    QList<QByteArray> lines = old.content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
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

    // A new file beside the old one, made for this write alone (0600, never an existing
    // name), then renamed over the old name: a link in its place is replaced, not followed.
    QByteArray temporary = QFile::encodeName(QFileInfo(settingsPath).absolutePath() +
                                             QStringLiteral("/.test.ini.XXXXXX"));
    int reason = 0;
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = errno;
    } else {
        if (!writeAll(fd, lines.join('\n') + '\n') || ::fsync(fd) != 0)
            reason = errno ? errno : EIO;
        if (::close(fd) != 0 && !reason)
            reason = errno;
        if (!reason && ::rename(temporary.constData(), QFile::encodeName(settingsPath)) != 0)
            reason = errno;
        if (reason)
            ::unlink(temporary.constData());
    }
    if (reason) {
        *error = QStringLiteral("Не удалось записать файл %1: %2.")
                     .arg(shown(settingsPath), QString::fromLocal8Bit(strerror(reason)));
        return false;
    }
    return true;
}
