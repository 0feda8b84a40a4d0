#include "shellwindows.h"

#include "russiantexts.h"
#include "windowstyle.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    useRussianQtTexts(app);
    // The program ends when the title window closes, also while it is hidden.
    app.setQuitOnLastWindowClosed(false);

    // The course root is the shell's own folder, whatever the current directory: a shortcut
    // that starts the shell elsewhere still finds every page and program.
    ShellWindows windows(QCoreApplication::applicationDirPath());
    QObject::connect(&windows.title, &TitleWindow::closed, &app, &QCoreApplication::quit);

    centerOnScreen(&windows.title);
    windows.title.show();
    // The course window gets ready, its browser pane included, while the title picture is on
    // screen; the delay lets the picture come up first.
    QTimer::singleShot(300, &windows.course, &CourseWindow::prepare);
    return app.exec();
}
