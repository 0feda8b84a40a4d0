#pragma once

#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

#include <functional>

class QQuickWidget;

// The browser pane's view of the course pages. Each page gets a page object of its own, and the
// view tells when a page it was asked for is on screen: its load has finished and its surface
// shows more than a plain background. The web engine draws a page's background before its text,
// and a load may finish before the text is drawn: a pane shown then would flash empty.
class CourseView : public QWebEngineView
{
public:
    explicit CourseView(QWidget *parent = nullptr);

    // Loads the URL in place of whatever the view shows, a page whose script is stuck in a loop
    // included; `shown`, when given, is called once that page is on screen.
    void loadPage(const QUrl &url, std::function<void()> shown);

private:
    void watchDrawing();
    void loadEnded();
    void frameDrawn();
    void lookAtSurface();
    void tellShown();

    std::function<void()> m_shown;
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
