#include "coursefiles.h"

#include "pagemap.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a page may load, by file name extension, with the type the engine is told.
const QHash<QString, QByteArray> &pageFileTypes()
{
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

// A page of the shell's own in place of what cannot be shown.
void replyWithNotice(QWebEngineUrlRequestJob *job, const QString &title, const QString &text)
{
    const QString page =
        QStringLiteral("<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
                       "<title>%1</title></head><body style=\"font-family: sans-serif; "
                       "margin: 2em\"><h1 style=\"font-size: 1.4em\">%1</h1><p>%2</p>"
                       "</body></html>")
            .arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    auto *buffer = new QBuffer(job);
    buffer->setData(page.toUtf8());
    job->reply("text/html", buffer);
}

} // namespace

CourseFiles::CourseFiles(const QString &courseRoot, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
{
    setCourseRoot(courseRoot);
}

void CourseFiles::setCourseRoot(const QString &courseRoot)
{
    m_root = QFileInfo(courseRoot).canonicalFilePath();
}

void CourseFiles::registerScheme()
{
    QWebEngineUrlScheme scheme(kCourseScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Its pages may read the course's own files with a script, and nothing of another origin.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void CourseFiles::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    const QString path = url.path(QUrl::FullyDecoded);
    const QString shown = path.isEmpty() ? QStringLiteral("/") : path;
    if (url.host() != QLatin1String(kCourseHost) || m_root.isEmpty() ||
        path.split(QLatin1Char('/')).contains(QStringLiteral("..")) || path.contains(QChar(0))) {
        replyWithNotice(
            job, QStringLiteral("Адрес вне курса"),
            QStringLiteral("Адрес %1 не относится к страницам курса.").arg(url.toDisplayString()));
        return;
    }
    if (path.isEmpty() || path == QLatin1String("/")) {
        auto *blank = new QBuffer(job);
        blank->setData("<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
                       "<title></title></head><body></body></html>");
        job->reply("text/html", blank);
        return;
    }
    const QFileInfo file(m_root + path);
    if (!file.exists()) {
        replyWithNotice(job, QStringLiteral("Страница не найдена"),
                        QStringLiteral("В курсе нет файла %1.").arg(shown));
        return;
    }
    // Links are followed, but only to what lies under the root.
    const QString real = file.canonicalFilePath();
    if (real != m_root && !real.startsWith(m_root + QLatin1Char('/'))) {
        replyWithNotice(job, QStringLiteral("Адрес вне курса"),
                        QStringLiteral("Файл %1 лежит вне папки курса.").arg(shown));
        return;
    }
    if (file.isDir()) {
        replyWithNotice(job, QStringLiteral("Это папка, а не страница"),
                        QStringLiteral("%1 — папка курса, а не страница. Выберите страницу в "
                                       "меню курса.")
                            .arg(shown));
        return;
    }
    // The kind is judged by the file a link leads to, not by the link's own name.
    const auto type = pageFileTypes().constFind(QFileInfo(real).suffix().toLower());
    if (type == pageFileTypes().constEnd()) {
        replyWithNotice(job, QStringLiteral("Файл не для страниц"),
                        QStringLiteral("Файл %1 не относится к страницам курса.").arg(shown));
        return;
    }
    // Judged again on what is opened: only an ordinary file is read, and opening never waits,
    // as it would on a named pipe until someone wrote to it.
    const int fd = ::open(QFile::encodeName(real).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat opened = {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
        ::close(fd);
        replyWithNotice(job, QStringLiteral("Файл не для страниц"),
                        QStringLiteral("Файл %1 не относится к страницам курса.").arg(shown));
        return;
    }
    auto *content = new QFile(job);
    if (fd < 0 || !content->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        replyWithNotice(job, QStringLiteral("Файл не читается"),
                        QStringLiteral("Файл %1 не удалось прочитать.").arg(shown));
        return;
    }
    job->reply(*type, content);
}

void CourseOnly::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QString scheme = info.requestUrl().scheme();
    // Pictures drawn by a page's own script come as data and blob addresses.
    info.block(scheme != QLatin1String(kCourseScheme) && scheme != QLatin1String("data") &&
               scheme != QLatin1String("blob"));
}
