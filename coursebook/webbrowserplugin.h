#pragma once

#include "browserpane.h"

#include <QObject>

class CourseFiles;

// The browser pane as a Qt WebEngine view over the course root.
class WebBrowserPlugin : public QObject, public BrowserPane
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BrowserPane_iid)
    Q_INTERFACES(BrowserPane)
public:
    void serveCourse(const QString &courseRoot) override;
    QWidget *createView(QWidget *parent, const QByteArray &backdrop, const QColor &backdropColour,
                        std::function<void()> backdropShown) override;
    void load(QWidget *view, const QUrl &url, std::function<void()> shown) override;

private:
    CourseFiles *m_files = nullptr;
};
