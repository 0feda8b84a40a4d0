#include "coursefiles.h"

#include "pagemap.h"

#include <QBuffer>
#include <QColor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {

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
    : QWebEngineUrlSchemeHandler(parent), m_map(courseRoot)
{
    setBackdrop(QByteArray(), QColor(Qt::white));
}

void CourseFiles::setBackdrop(const QByteArray &jpeg, const QColor &colour)
{
    // The picture comes with the page, so that the page is whole when it is drawn at all. It
    // says nothing to a screen reader: the window's menu is what there is to read.
    QByteArray picture;
    if (!jpeg.isEmpty())
        picture = "<img alt=\"\" role=\"presentation\" style=\"display: block\" "
                  "src=\"data:image/jpeg;base64," +
                  jpeg.toBase64() + "\">";
    m_backdropPage = "<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
                     "<title></title></head><body style=\"margin: 0; overflow: hidden; "
                     "background: " +
                     colour.name().toLatin1() + "\">" + picture + "</body></html>";
}

void CourseFiles::setCourseRoot(const QString &courseRoot)
{
    m_map.setCourseRoot(courseRoot);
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
    CourseFileMap::Reply reply = m_map.reply(job->requestUrl());
    switch (reply.kind) {
    case CourseFileMap::Reply::Kind::Blank: {
        auto *blank = new QBuffer(job);
        blank->setData(m_backdropPage);
        job->reply("text/html", blank);
        return;
    }
    case CourseFileMap::Reply::Kind::File: {
        QFile *content = reply.file.release();
        content->setParent(job);
        job->reply(reply.type, content);
        return;
    }
    case CourseFileMap::Reply::Kind::Notice:
        replyWithNotice(job, reply.title, reply.text);
        return;
    }
}

void CourseOnly::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QString scheme = info.requestUrl().scheme();
    // Pictures drawn by a page's own script come as data and blob addresses.
    info.block(scheme != QLatin1String(kCourseScheme) && scheme != QLatin1String("data") &&
               scheme != QLatin1String("blob"));
}
