#include "taskwindow.h"

#include "russiantexts.h"
#include "windowstyle.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    useRussianQtTexts(app);
    TaskWindow window;
    centerOnScreen(&window);
    window.show();
    return app.exec();
}
