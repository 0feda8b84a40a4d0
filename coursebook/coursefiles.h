#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

// The course root served under the course scheme. A page gets the files of the kinds pages are
// made of (pages, styles, scripts, pictures, fonts, sound and video) that lie under the root,
// links resolved; anything else (the question bank, the settings, the programs, a folder, a
// path out of the root, a missing file) gets a short Russian page that says what it asked for.
// The root itself is an empty page: the browser pane loads it to have its page process ready.
class CourseFiles : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    explicit CourseFiles(const QString &courseRoot, QObject *parent = nullptr);
    void setCourseRoot(const QString &courseRoot);

    // Registers the course scheme with the web engine; before the engine starts, once.
    static void registerScheme();

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QString m_root; // canonical, without a trailing separator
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
