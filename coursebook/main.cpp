#include "unit1.h"
#include "unit2.h"

#include "windowstyle.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The program ends when the title window closes, also while it is hidden.
    app.setQuitOnLastWindowClosed(false);

    TForm1 form1;
    TForm2 form2(&form1);
    QObject::connect(&form2, &TForm2::closed, &app, &QCoreApplication::quit);

    centerOnScreen(&form2);
    form2.show();
    return app.exec();
}
