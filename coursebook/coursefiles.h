#pragma once

#include "coursefilemap.h"

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

// The course root served under the course scheme, as CourseFileMap maps its addresses to files;
// what may not be served gets a short Russian page that says what it asked for. The root itself
// is a page of the shell's own, the backdrop: the browser pane loads it to have its page process
// ready, and shows it until the first course page.
class CourseFiles : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    explicit CourseFiles(const QString &courseRoot, QObject *parent = nullptr);
    void setCourseRoot(const QString &courseRoot);
    // The picture the root's page shows, drawn at its natural size from the top left corner on
    // the colour; with none, the page is empty.
    void setBackdrop(const QByteArray &jpeg, const QColor &colour);

    // Registers the course scheme with the web engine; before the engine starts, once.
    static void registerScheme();

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    CourseFileMap m_map;
    QByteArray m_backdropPage;
};

// Keeps pages to the course: every request for anything but the course scheme (a local file,
// the network) is blocked.
class CourseOnly : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
