#include "webbrowserplugin.h"

#include "coursefiles.h"
#include "pagemap.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQuickWindow>
#include <QTranslator>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// A course page in the pane. A page's alert, confirm and prompt boxes would be modal over the
// whole shell, and a page that raised them in a loop would lock the student out of the menu:
// none is shown, a confirm is declined and a prompt cancelled. New windows are not opened.
class CoursePage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return url.scheme() == QLatin1String(kCourseScheme);
    }
};

} // namespace

void WebBrowserPlugin::serveCourse(const QString &courseRoot)
{
    if (m_files) {
        m_files->setCourseRoot(courseRoot);
        return;
    }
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

QWidget *WebBrowserPlugin::createView(QWidget *parent)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    auto *view = new QWebEngineView(parent);
    view->setPage(new CoursePage(view));
    return view;
}

void WebBrowserPlugin::load(QWidget *widget, const QUrl &url)
{
    // Each page gets a page object of its own; the view deletes the one before, with a script
    // of its that may be stuck in a loop.
    auto *view = static_cast<QWebEngineView *>(widget);
    view->setPage(new CoursePage(view));
    view->load(url);
}
