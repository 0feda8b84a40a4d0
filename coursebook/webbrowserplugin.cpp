#include "webbrowserplugin.h"

#include "coursefiles.h"
#include "courseview.h"
#include "pagemap.h"

#include <QCoreApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QQuickWindow>
#include <QTranslator>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// A page's peer connections (WebRTC) open their sockets past the request interceptor. The
// engine is told, before it starts, to send them no UDP at all and their TCP only through a
// proxy, and the proxy named is a closed port of this computer, so nothing leaves it. Pages
// themselves load from the course scheme, which no proxy serves.
void keepPeerConnectionsHome()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
             " --proxy-server=http://127.0.0.1:9";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

} // namespace

void WebBrowserPlugin::serveCourse(const QString &courseRoot)
{
    if (m_files) {
        m_files->setCourseRoot(courseRoot);
        return;
    }
    keepPeerConnectionsHome();
    CourseFiles::registerScheme();
    // The web view's own texts (its context menu) in the application's language, loaded with
    // the engine rather than at start-up.
    auto *translator = new QTranslator(this);
    if (translator->load(QLocale(), QStringLiteral("qtwebengine"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    m_files = new CourseFiles(courseRoot, this);
    profile->installUrlSchemeHandler(kCourseScheme, m_files);
    profile->setUrlRequestInterceptor(new CourseOnly(this));
    profile->setHttpAcceptLanguage(QLocale().bcp47Name());
    QWebEngineSettings *settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
}

QWidget *WebBrowserPlugin::createView(QWidget *parent, const QByteArray &backdrop,
                                      const QColor &backdropColour,
                                      std::function<void()> backdropShown)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    if (m_files)
        m_files->setBackdrop(backdrop, backdropColour);
    // The view knows the backdrop on its surface by the picture as Qt decodes it, in the
    // format its frames come in.
    const QImage picture = QImage::fromData(backdrop).convertToFormat(QImage::Format_RGB32);
    return new CourseView(parent, picture, std::move(backdropShown));
}

void WebBrowserPlugin::load(QWidget *view, const QUrl &url, std::function<void()> shown)
{
    static_cast<CourseView *>(view)->loadPage(url, std::move(shown));
}
