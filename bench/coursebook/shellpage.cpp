// The shell's first page: the real main window in the current directory, its page item chosen
// from the menu. Usage: shellpage <item name>; prints the milliseconds from the choice to the
// page loaded. Like the shell, it does not link the web engine: the pane's plugin brings it.
#include "coursewindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QTimer>

#include <cstdio>

class LoadWatch : public QObject
{
    Q_OBJECT
public:
    QElapsedTimer clock;
public slots:
    void finished(bool ok)
    {
        std::printf("%.1f\n", clock.nsecsElapsed() / 1e6);
        QCoreApplication::exit(ok ? 0 : 1);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    // Run in the course root, where the browser pane's plugin lies beside the shell.
    QCoreApplication::addLibraryPath(QDir::currentPath());
    CourseWindow form1(QDir::currentPath());
    form1.show();
    LoadWatch watch;
    QTimer::singleShot(500, &form1, [&] {
        auto *item = form1.findChild<QAction *>(QString::fromLocal8Bit(argv[1]));
        if (!item) {
            app.exit(2);
            return;
        }
        watch.clock.start();
        item->trigger();
        QWidget *view = form1.findChild<QWidget *>(QStringLiteral("WebBrowser1"));
        if (!view) {
            app.exit(1);
            return;
        }
        const QMetaObject *meta = view->metaObject();
        const QMetaMethod loadFinished = meta->method(meta->indexOfSignal("loadFinished(bool)"));
        const QMetaMethod finished =
            watch.metaObject()->method(watch.metaObject()->indexOfSlot("finished(bool)"));
        QObject::connect(view, loadFinished, &watch, finished);
    });
    return app.exec();
}

#include "shellpage.moc"
