#include "programwindows.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The program ends when its main window, the access window, closes, also while hidden.
    app.setQuitOnLastWindowClosed(false);

    ProgramWindows windows(programFolder());
    QObject::connect(&windows.form3, &TForm3::closed, &app, &QCoreApplication::quit);

    windows.form3.show();
    return app.exec();
}
