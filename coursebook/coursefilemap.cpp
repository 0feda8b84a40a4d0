/*
 * Turns a requested address into an open file or a notice by passing it through checks that run
 * from the cheapest to the surest: first the address text alone, then the file system, then the
 * descriptor actually opened. The first check that fails decides the notice, so their order also
 * decides what the reader is told. The only state is the canonical root, which must be set before
 * an address can lead to a file.
 */
#include "coursefilemap.h"

#include "pagemap.h"

#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a page may load, by file name extension, with the type the engine is told.
const QHash<QString, QByteArray> &pageFileTypes()
{
    // Keys are lower case and without the dot, as the lookup lowers the suffix first: "Photo.JPG"
    // is found under "jpg".
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("html"), "text/html"},    {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("css"), "text/css"},      {QStringLiteral("js"), "text/javascript"},
        {QStringLiteral("png"), "image/png"},     {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},   {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("svg"), "image/svg+xml"}, {QStringLiteral("webp"), "image/webp"},
        {QStringLiteral("ico"), "image/x-icon"},  {QStringLiteral("woff"), "font/woff"},
        {QStringLiteral("woff2"), "font/woff2"},  {QStringLiteral("ttf"), "font/ttf"},
        {QStringLiteral("mp3"), "audio/mpeg"},    {QStringLiteral("ogg"), "audio/ogg"},
        {QStringLiteral("wav"), "audio/wav"},     {QStringLiteral("mp4"), "video/mp4"},
        {QStringLiteral("webm"), "video/webm"},
    };
    return types;
}

// The kind is left at its default, which is Notice.
CourseFileMap::Reply notice(const QString &title, const QString &text)
{
    CourseFileMap::Reply reply;
    reply.title = title;
    reply.text = text;
    return reply;
}

} // namespace

CourseFileMap::CourseFileMap(const QString &courseRoot)
{
    setCourseRoot(courseRoot);
}

void CourseFileMap::setCourseRoot(const QString &courseRoot)
{
    // An address is accepted by comparing canonical paths, so the root must be canonical too, or a
    // root reached through a link would match none of its own files. A folder that does not exist
    // gives an empty string, and reply() then refuses every address.
    m_root = QFileInfo(courseRoot).canonicalFilePath();
}

CourseFileMap::Reply CourseFileMap::reply(const QUrl &url) const
{
    // Decoded before any check, so "%2e%2e" is judged as "..".
    const QString path = url.path(QUrl::FullyDecoded);
    const QString shown = path.isEmpty() ? QStringLiteral("/") : path;
    // Only a whole ".." segment is refused: "/a/../b.html" is, "/a..b.html" is not. A null
    // character would cut the name short once it is passed on as a C string.
    if (url.host() != QLatin1String(kCourseHost) || m_root.isEmpty() ||
        path.split(QLatin1Char('/')).contains(QStringLiteral("..")) || path.contains(QChar(0))) {
        return notice(
            QStringLiteral("Адрес вне курса"),
            QStringLiteral("Адрес %1 не относится к страницам курса.").arg(url.toDisplayString()));
    }
    if (path.isEmpty() || path == QLatin1String("/")) {
        Reply blank;
        blank.kind = Reply::Kind::Blank;
        return blank;
    }
    const QFileInfo file(m_root + path);
    if (!file.exists())
        return notice(QStringLiteral("Страница не найдена"),
                      QStringLiteral("В курсе нет файла %1.").arg(shown));
    // Links are followed, but only to what lies under the root.
    const QString real = file.canonicalFilePath();
    // The added slash keeps a neighbour out: with the root "/srv/course", "/srv/course2/a.html"
    // does not match.
    if (real != m_root && !real.startsWith(m_root + QLatin1Char('/')))
        return notice(QStringLiteral("Адрес вне курса"),
                      QStringLiteral("Файл %1 лежит вне папки курса.").arg(shown));
    // Comes before the look at the extension, so a folder named "x.html" is still reported as a
    // folder.
    if (file.isDir())
        return notice(QStringLiteral("Это папка, а не страница"),
                      QStringLiteral("%1 — папка курса, а не страница. Выберите страницу в "
                                     "меню курса.")
                          .arg(shown));
    // The kind is judged by the file a link leads to, not by the link's own name.
    const auto type = pageFileTypes().constFind(QFileInfo(real).suffix().toLower());
    const auto noPageFile = [&shown] {
        return notice(QStringLiteral("Файл не для страниц"),
                      QStringLiteral("Файл %1 не относится к страницам курса.").arg(shown));
    };
    if (type == pageFileTypes().constEnd())
        return noPageFile();
    // Judged again on what is opened: only an ordinary file is read, and opening never waits,
    // as it would on a named pipe until someone wrote to it.
    const int fd = ::open(QFile::encodeName(real).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat opened = {};
    // A failed open skips this branch and gets the unreadable notice below.
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
        ::close(fd);
        return noPageFile();
    }
    auto content = std::make_unique<QFile>();
    // Once this succeeds the QFile closes the descriptor; until then it has to be closed by hand.
    if (fd < 0 || !content->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return notice(QStringLiteral("Файл не читается"),
                      QStringLiteral("Файл %1 не удалось прочитать.").arg(shown));
    }
    Reply served;
    served.kind = Reply::Kind::File;
    served.file = std::move(content);
    served.type = *type;
    return served;
}
