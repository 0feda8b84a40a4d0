#pragma once

#include <QtPlugin>

#include <functional>

class QByteArray;
class QColor;
class QString;
class QUrl;
class QWidget;

// The browser pane comes from a plugin: the web engine it carries takes far longer to load than
// the title window takes to show, so the shell loads it when the first page is asked for.
class BrowserPane
{
public:
    virtual ~BrowserPane() = default;
    // Serves the course root's pages under the course scheme (see coursePageUrl()), and
    // nothing else to them. Called before the first view is made; a later call changes the
    // root for every view.
    virtual void serveCourse(const QString &courseRoot) = 0;
    // A new browser view as a child of the parent. Until its first page it shows the backdrop,
    // a JPEG picture drawn at its natural size from the top left corner on the given colour, as
    // the window shows it under the view; `backdropShown` is called once the backdrop is on the
    // view's surface, so that the window may put the view on top with nothing to be seen. From
    // then on the view keeps what it shows until the next page is drawn in its place.
    virtual QWidget *createView(QWidget *parent, const QByteArray &backdrop,
                                const QColor &backdropColour,
                                std::function<void()> backdropShown) = 0;
    // Loads the URL into a view made by createView(), in place of whatever it shows, a page
    // whose script is stuck included. `shown`, when given, is called once the page is on the
    // view's surface: loaded, and drawn.
    virtual void load(QWidget *view, const QUrl &url, std::function<void()> shown) = 0;
};

#define BrowserPane_iid "excelcourse.coursebook.BrowserPane/4.0"
Q_DECLARE_INTERFACE(BrowserPane, BrowserPane_iid)
