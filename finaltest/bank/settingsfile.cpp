/*
 * Finds, reads and searches the settings file. read() opens the file, checks what it has opened
 * and returns the bytes together with mode and owner, or throws BankError with a text for the
 * user. value() then works on those bytes alone, using keyOf() to compare each line's key.
 */
#include "settingsfile.h"

#include "bankerror.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SettingsFile::shown;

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

} // namespace

namespace SettingsFile {

QString path(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(kFileName));
}

QByteArray keyOf(const QByteArray &line)
{
    // Splits at the first '=', so "Bank = x" gives "Bank". A line without '=' has no key.
    const int eq = line.indexOf('=');
    return eq < 0 ? QByteArray() : line.left(eq).trimmed();
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

Contents read(const QString &path)
{
    Contents file;
    QString error;
    // The flags act before the file's type is known: O_NOFOLLOW makes a link fail with ELOOP, and
    // O_NONBLOCK keeps the opening of a pipe from waiting for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return file;
        file.exists = true;
        if (errno == ELOOP)
            error = notRegular(path);
        else if (errno == EACCES || errno == EPERM)
            error = noAccess(path);
        else
            error = QStringLiteral("Не удалось открыть файл %1: %2.")
                        .arg(shown(path), QString::fromLocal8Bit(strerror(errno)));
        throw BankError(error);
    }
    file.exists = true;
    struct stat info = {};
    // Asks the open descriptor, not the path, so that the file checked is the very one read below.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = notRegular(path);
    } else {
        file.mode = info.st_mode & 07777;
        file.owner = info.st_uid;
        file.group = info.st_gid;
        // One byte past the limit tells a file that grew beyond it since fstat().
        file.bytes.resize(kMaxBytes + 1);
        qsizetype total = 0;
        // A file already over the limit skips the loop; otherwise at most 16385 bytes are read.
        while (info.st_size <= kMaxBytes && total < file.bytes.size()) {
            const ssize_t n =
                ::read(fd, file.bytes.data() + total, size_t(file.bytes.size() - total));
            // A signal interrupted the call before any data came; it is simply made again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno == EACCES
                            ? noAccess(path)
                            : QStringLiteral("Не удалось прочитать файл %1: %2.")
                                  .arg(shown(path), QString::fromLocal8Bit(strerror(errno)));
                break;
            }
            if (n == 0)
                break;
            total += n;
        }
        file.bytes.truncate(total);
        if (info.st_size > kMaxBytes || total > kMaxBytes)
            error = QStringLiteral("Файл %1 больше %2 КБ: это не файл настроек программы.")
                        .arg(shown(path))
                        .arg(kMaxBytes / 1024);
    }
    ::close(fd);
    // Thrown only after the descriptor is closed, which is why the failures above just fill in the
    // text.
    if (!error.isEmpty())
        throw BankError(error);
    return file;
}

std::optional<QByteArray> value(const QByteArray &bytes, const QByteArray &key)
{
    for (const QByteArray &line : bytes.split('\n')) {
        if (keyOf(line) != key)
            continue;
        // Later '=' signs belong to the value. Trimming also removes the '\r' of a CRLF line. The
        // size test keeps a single quote character from counting as both ends.
        QByteArray found = line.mid(line.indexOf('=') + 1).trimmed();
        if (found.size() >= 2 && found.startsWith('"') && found.endsWith('"'))
            found = found.mid(1, found.size() - 2);
        return found;
    }
    return std::nullopt;
}

} // namespace SettingsFile
