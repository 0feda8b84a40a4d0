#include "webbrowserplugin.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineView>

QWidget *WebBrowserPlugin::createView(QWidget *parent)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    return new QWebEngineView(parent);
}

void WebBrowserPlugin::load(QWidget *view, const QUrl &url)
{
    static_cast<QWebEngineView *>(view)->load(url);
}
