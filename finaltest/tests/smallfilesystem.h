#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

// A tmpfs of a fixed size mounted on a temporary folder, for the faults of a full disk.
// Mounting needs root; whyNot() says what stood in the way when it did not work.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString &size)
    {
        if (geteuid() != 0) {
            m_whyNot = "mounting a small file system needs root";
            return;
        }
        m_path = m_dir.filePath(QStringLiteral("small"));
        if (!QDir().mkpath(m_path) ||
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_path}) !=
                0) {
            m_whyNot = "this machine does not let the test mount a tmpfs";
            return;
        }
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_path});
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    const char *whyNot() const { return m_whyNot; }
    QString path() const { return m_path; }

    // Takes every byte still free with a file of its own, so that the next write fails.
    bool fill()
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        for (const qsizetype chunk : {qsizetype(65536), qsizetype(512), qsizetype(1)}) {
            const QByteArray bytes(chunk, 'x');
            while (filler.write(bytes) == chunk) {
            }
        }
        return true;
    }
    // Gives the space back.
    bool release() { return QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return QDir(m_path).filePath(QStringLiteral("filler")); }

    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    const char *m_whyNot = nullptr;
};
