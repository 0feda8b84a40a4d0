#pragma once

#include <QtPlugin>

#include <functional>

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
    // A new, empty browser view as a child of the parent.
    virtual QWidget *createView(QWidget *parent) = 0;
    // Loads the URL into a view made by createView(), in place of whatever it shows, a page
    // whose script is stuck included. `shown`, when given, is called once the page is on the
    // view's surface: loaded, and drawn.
    virtual void load(QWidget *view, const QUrl &url, std::function<void()> shown) = 0;
};

#define BrowserPane_iid "excelcourse.coursebook.BrowserPane/3.0"
Q_DECLARE_INTERFACE(BrowserPane, BrowserPane_iid)
