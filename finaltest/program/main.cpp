#include "programwindows.h"

#include "russiantexts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    useRussianQtTexts(app);
    // The program ends when its main window, the access window, closes, also while hidden.
    app.setQuitOnLastWindowClosed(false);

    ProgramWindows windows(programFolder());
    QObject::connect(&windows, &ProgramWindows::ended, &app, &QCoreApplication::quit);

    windows.accessWindow().show();
    return app.exec();
}
