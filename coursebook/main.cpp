#include "shellwindows.h"

#include "russiantexts.h"
#include "windowstyle.h"

#include <QApplication>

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
    return app.exec();
}
