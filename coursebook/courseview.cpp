#include "courseview.h"

#include "pagemap.h"

#include <QImage>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWebEnginePage>

#include <algorithm>

namespace {

// How long a finished page may stay plain before it counts as shown all the same: a page may
// be empty. A page that writes its text just after its load may take some hundreds of
// milliseconds to draw it on a busy computer; only the first page, asked for before the
// backdrop is drawn, ever waits this long.
constexpr int kPlainMs = 1000;

// How long a page shown before may take to answer a question of the view's before it counts as
// stuck: a page that answers at all does so within a tenth of a second or so.
constexpr int kAnswerMs = 1000;

// How long the first page waits for the page process started for it at start-up.
constexpr int kWarmUpMs = 3000;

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

// Whether a frame shows the backdrop whole. The web engine decodes the picture with a decoder of
// its own, so a few levels of difference are allowed; a picture drawn in part, or a page, differs
// by far more.
bool showsPicture(const QImage &frame, const QImage &picture)
{
    qint64 difference = 0;
    qint64 samples = 0;
    for (int y = 0; y < std::min(frame.height(), picture.height()); y += 8) {
        for (int x = 0; x < std::min(frame.width(), picture.width()); x += 8) {
            const QRgb a = frame.pixel(x, y);
            const QRgb b = picture.pixel(x, y);
            difference +=
                qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            ++samples;
        }
    }
    return samples > 0 && difference < samples * 12;
}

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

CourseView::CourseView(QWidget *parent, const QImage &backdrop, std::function<void()> backdropShown)
    : QWebEngineView(parent), m_backdrop(backdrop), m_shown(std::move(backdropShown)),
      m_plainMayShow(false)
{
    // The page object made with the view gives the window its drawing surface from the start and
    // loads the backdrop at once, so that its page process is up when the first page is asked
    // for. The view's signals tell nothing of that load.
    setPage(new CoursePage(this));
    blockSignals(true);
    connect(page(), &QWebEnginePage::loadFinished, this, &CourseView::warmedUp);
    page()->load(coursePageUrl(QString()));

    m_noAnswer.setSingleShot(true);
    connect(&m_noAnswer, &QTimer::timeout, this, &CourseView::noAnswer);
    m_plainTooLong.setSingleShot(true);
    m_plainTooLong.setInterval(kPlainMs);
    connect(&m_plainTooLong, &QTimer::timeout, this, &CourseView::tellShown);
    connect(this, &QWebEngineView::loadStarted, this, &CourseView::watchDrawing);
    connect(this, &QWebEngineView::loadFinished, this, &CourseView::loadEnded);
}

CourseView::~CourseView()
{
    // Answers still on their way find nobody to tell.
    m_question.reset();
}

void CourseView::loadPage(const QUrl &url, std::function<void()> shown)
{
    m_wanted = url;
    m_shown = std::move(shown);
    m_plainMayShow = true;
    m_loadEnded = false;
    m_plainTooLong.stop();
    ++*m_question;
    if (!m_warm) {
        // Its page process is on its way; a blank page that never comes is not waited for long.
        m_noAnswer.start(kWarmUpMs);
        return;
    }
    // The question goes to the page before, and the load right after it: a page that answers
    // keeps serving, and one that does not is replaced.
    askPage();
    go();
}

void CourseView::warmedUp()
{
    disconnect(page(), &QWebEnginePage::loadFinished, this, &CourseView::warmedUp);
    blockSignals(false);
    m_warm = true;
    if (!m_wanted.isEmpty()) {
        m_noAnswer.stop();
        go();
        return;
    }
    // The backdrop is in: it is shown once it is drawn.
    m_loadEnded = true;
    lookAtSurface();
}

void CourseView::askPage()
{
    // A page that has shown nothing has no script to be stuck in.
    if (page()->url().isEmpty())
        return;
    const std::weak_ptr<int> question = m_question;
    const int asked = *m_question;
    page()->runJavaScript(QStringLiteral("0"), [this, question, asked](const QVariant &) {
        const auto latest = question.lock();
        if (latest && *latest == asked)
            m_noAnswer.stop();
    });
    m_noAnswer.start(kAnswerMs);
}

void CourseView::noAnswer()
{
    ++*m_question;
    if (!m_warm) {
        warmedUp();
        return;
    }
    // The page before goes, and with it its page process, a script stuck in a loop included.
    QWebEnginePage *stuck = page();
    setPage(new CoursePage(this));
    delete stuck;
    go();
}

void CourseView::go()
{
    load(m_wanted);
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
    if (m_plainMayShow)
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
        // Nothing to look at; a backdrop that cannot be seen is not shown over the picture.
        if (m_plainMayShow)
            tellShown();
        return;
    }
    // Taking the picture renders the surface once more; that frame is not news.
    m_looking = true;
    const QImage frame = m_surface->grabFramebuffer();
    m_looking = false;
    if (frame.isNull()) {
        tellShown();
        return;
    }
    // The backdrop counts once it is whole. A page counts once it shows more than its
    // background, and more than the backdrop, which the engine keeps showing until the page has
    // drawn.
    const bool backdrop = !m_backdrop.isNull() && showsPicture(frame, m_backdrop);
    if (m_plainMayShow ? !isPlain(frame) && !backdrop
                       : backdrop || (m_backdrop.isNull() && !isPlain(frame)))
        tellShown();
}

void CourseView::tellShown()
{
    m_plainTooLong.stop();
    if (const auto shown = std::exchange(m_shown, nullptr))
        shown();
}
