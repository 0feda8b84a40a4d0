#include "browserpaneloader.h"

#include "browserpane.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPluginLoader>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

// The web engine draws through an OpenGL context shared with the windows. Qt makes one at
// start-up when asked (Qt::AA_ShareOpenGLContexts), which would cost the title window the time
// the web engine is kept out of it for; made here, it is ready before the engine loads.
void shareOpenGLContexts()
{
    if (qt_gl_global_share_context())
        return;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    // Without OpenGL (the offscreen platform, say) the engine draws in software instead.
    if (!context->create()) {
        delete context;
        return;
    }
    qt_gl_set_global_share_context(context);
}

} // namespace

BrowserPane *loadBrowserPane(QString *error)
{
    static QPluginLoader loader(QStringLiteral("coursebrowser"));
    if (!loader.isLoaded())
        shareOpenGLContexts();
    auto *pane = qobject_cast<BrowserPane *>(loader.instance());
    if (!pane && error)
        *error = loader.errorString();
    return pane;
}
