#include "taskwindow.h"

#include "windowstyle.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TaskWindow window;
    centerOnScreen(&window);
    window.show();
    return app.exec();
}
