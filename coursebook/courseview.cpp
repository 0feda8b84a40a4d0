#include "courseview.h"

#include "pagemap.h"

#include <QImage>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWebEnginePage>

namespace {

// How long a finished page may stay plain before it counts as shown all the same: a page may
// be empty.
constexpr int kPlainMs = 300;

// Whether a frame is one colour all over, as the web engine draws a page's background before
// its text and pictures.
bool isPlain(const QImage &frame)
{
    const QRgb first = frame.pixel(0, 0);
    for (int y = 0; y < frame.height(); y += 8) {
        for (int x = 0; x < frame.width(); x += 8) {
            if (frame.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// A course page in the pane. A page's alert, confirm and prompt boxes would be modal over the
// whole shell, and a page that raised them in a loop would lock the student out of the menu:
// none is shown, a confirm is declined and a prompt cancelled. New windows are not opened.
class CoursePage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

    // Whether a course page has been loaded into this one.
    bool used = false;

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

CourseView::CourseView(QWidget *parent) : QWebEngineView(parent)
{
    setPage(new CoursePage(this));
    m_plainTooLong.setSingleShot(true);
    m_plainTooLong.setInterval(kPlainMs);
    connect(&m_plainTooLong, &QTimer::timeout, this, &CourseView::tellShown);
    connect(this, &QWebEngineView::loadStarted, this, &CourseView::watchDrawing);
    connect(this, &QWebEngineView::loadFinished, this, &CourseView::loadEnded);
}

void CourseView::loadPage(const QUrl &url, std::function<void()> shown)
{
    // The view deletes the page before, with a script of its that may be stuck in a loop. The
    // first page goes into the page made with the view, whose page process is running already.
    auto *coursePage = static_cast<CoursePage *>(page());
    if (coursePage->used) {
        coursePage = new CoursePage(this);
        setPage(coursePage);
    }
    coursePage->used = true;
    m_shown = std::move(shown);
    m_loadEnded = false;
    m_plainTooLong.stop();
    load(url);
    watchDrawing();
}

void CourseView::watchDrawing()
{
    auto *surface = qobject_cast<QQuickWidget *>(focusProxy());
    if (surface == m_surface)
        return;
    disconnect(m_frames);
    m_surface = surface;
    // Told while the surface renders: the look is taken after it.
    if (surface && surface->quickWindow())
        m_frames = connect(surface->quickWindow(), &QQuickWindow::afterRendering, this,
                           &CourseView::frameDrawn, Qt::DirectConnection);
}

void CourseView::loadEnded()
{
    m_loadEnded = true;
    if (!m_shown)
        return;
    m_plainTooLong.start();
    lookAtSurface();
}

void CourseView::frameDrawn()
{
    if (m_looking || m_lookQueued || !m_loadEnded || !m_shown)
        return;
    m_lookQueued = true;
    QMetaObject::invokeMethod(this, &CourseView::lookAtSurface, Qt::QueuedConnection);
}

void CourseView::lookAtSurface()
{
    m_lookQueued = false;
    if (!m_shown)
        return;
    watchDrawing();
    if (!m_surface) {
        tellShown();
        return;
    }
    // Taking the picture renders the surface once more; that frame is not news.
    m_looking = true;
    const QImage frame = m_surface->grabFramebuffer();
    m_looking = false;
    if (frame.isNull() || !isPlain(frame))
        tellShown();
}

void CourseView::tellShown()
{
    m_plainTooLong.stop();
    if (const auto shown = std::exchange(m_shown, nullptr))
        shown();
}
