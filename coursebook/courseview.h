#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

#include <functional>
#include <memory>

class QQuickWidget;

// The browser pane's view of the course pages. One page object serves page after page, so one
// page process does, kept warm from the start: the page object loads the course root's own page,
// the backdrop (the picture the window shows under the view), while the title picture shows. The
// window puts the view on top once the backdrop is drawn, and from then on every page, the first
// one too, comes as a page follows a page in a browser: the engine keeps showing what was there
// until the new page has drawn. A page whose script is stuck in a loop does not answer; the next
// page the student opens then goes into a new page object, and the stuck one is deleted with its
// page process.
//
// The view also tells when what it was asked to show is on screen: its load has finished and its
// surface shows more than a plain background. The web engine draws a page's background before
// its text, and a load may finish before the text is drawn: a pane shown then would flash empty.
class CourseView : public QWebEngineView
{
public:
    // `backdropShown` is called once the backdrop is on the view's surface, unless a page was
    // asked for before.
    CourseView(QWidget *parent, const QImage &backdrop, std::function<void()> backdropShown);
    ~CourseView() override;

    // Loads the URL in place of whatever the view shows, a page whose script is stuck in a loop
    // included; `shown`, when given, is called once that page is on screen.
    void loadPage(const QUrl &url, std::function<void()> shown);

private:
    void warmedUp();
    void askPage();
    void noAnswer();
    void go();
    void watchDrawing();
    void loadEnded();
    void frameDrawn();
    void lookAtSurface();
    void tellShown();

    // The page asked for last: loaded again into a new page object when the one before is stuck.
    QUrl m_wanted;
    // Whether the blank page loaded at start is in.
    bool m_warm = false;
    // Numbers the questions put to a page; an answer counts only to the latest one. Shared with
    // the answers, which may come while the view goes.
    std::shared_ptr<int> m_question = std::make_shared<int>(0);
    QTimer m_noAnswer;

    // The backdrop as the window shows it, to know it on the surface.
    const QImage m_backdrop;
    std::function<void()> m_shown;
    // A page may be all background, and counts as shown a moment after its load; the backdrop
    // is never plain, and one that is has not been drawn yet.
    bool m_plainMayShow = true;
    bool m_loadEnded = false;
    bool m_looking = false;
    bool m_lookQueued = false;
    // The surface the web engine draws the page on; a new page object gets a new one, and the
    // old one goes with the page before.
    QPointer<QQuickWidget> m_surface;
    QMetaObject::Connection m_frames;
    // A page that is all background is shown a moment after its load has ended.
    QTimer m_plainTooLong;
};
