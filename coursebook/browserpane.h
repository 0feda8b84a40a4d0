#pragma once

#include <QtPlugin>

class QUrl;
class QWidget;

// The browser pane comes from a plugin: the web engine it carries takes far longer to load than
// the title window takes to show, so the shell loads it when the first page is asked for.
class BrowserPane
{
public:
    virtual ~BrowserPane() = default;
    // A new, empty browser view as a child of the parent.
    virtual QWidget *createView(QWidget *parent) = 0;
    // Loads the URL into a view made by createView().
    virtual void load(QWidget *view, const QUrl &url) = 0;
};

#define BrowserPane_iid "excelcourse.coursebook.BrowserPane/1.0"
Q_DECLARE_INTERFACE(BrowserPane, BrowserPane_iid)
