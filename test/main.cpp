#include "unit1.h"
#include "unit2.h"
#include "unit3.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The program ends when its main window, the access window, closes, also while hidden.
    app.setQuitOnLastWindowClosed(false);

    TForm3 form3(programFolder());
    TForm2 form2(&form3);
    TForm1 form1(&form3);
    form3.setWindows(&form2, &form1);
    QObject::connect(&form3, &TForm3::closed, &app, &QCoreApplication::quit);

    form3.show();
    return app.exec();
}
