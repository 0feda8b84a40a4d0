// The yardstick for the first page: a program of its own with a bare Qt WebEngine view in a
// window of the main window's size. Usage: bareview <page file>; prints the milliseconds from
// making the view to the page loaded.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]));
    QWidget window;
    window.resize(1015, 700);
    window.show();
    QElapsedTimer clock;
    // Measured once the window has settled, as the shell's page item is.
    QTimer::singleShot(500, &window, [&] {
        clock.start();
        auto *view = new QWebEngineView(&window);
        view->resize(1015, 682);
        view->show();
        QObject::connect(view, &QWebEngineView::loadFinished, &app, [&](bool ok) {
            std::printf("%.1f\n", clock.nsecsElapsed() / 1e6);
            app.exit(ok ? 0 : 1);
        });
        view->load(url);
    });
    return app.exec();
}
