#include "shellwindows.h"

#include "windowstyle.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The program ends when the title window closes, also while it is hidden.
    app.setQuitOnLastWindowClosed(false);

    ShellWindows windows;
    QObject::connect(&windows.title, &TitleWindow::closed, &app, &QCoreApplication::quit);

    centerOnScreen(&windows.title);
    windows.title.show();
    return app.exec();
}
