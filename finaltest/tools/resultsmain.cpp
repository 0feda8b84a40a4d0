// results: the teacher's view of the test's results journal, behind the administrator password.
#include "accesswindow.h"
#include "passwordwindow.h"
#include "resultswindow.h"
#include "russiantexts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    useRussianQtTexts(app);
    const QString folder = programFolder();
    PasswordWindow door(folder);
    ResultsWindow results(folder);
    QObject::connect(&door, &PasswordWindow::accepted, &app, [&door, &results] {
        results.show();
        results.reload();
        door.hide();
    });
    door.show();
    return app.exec();
}
