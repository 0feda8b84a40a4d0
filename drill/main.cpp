#include "messagebox.h"
#include "russiantexts.h"
#include "taskdescription.h"
#include "taskwindow.h"
#include "windowstyle.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    useRussianQtTexts(app);
    // The task is described beside the program; with no description the program runs task 1,
    // which it carries.
    const QString fileName =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("task.ini"));
    std::optional<TaskDescription> description;
    if (QFileInfo(fileName).isSymLink() || QFileInfo::exists(fileName)) {
        QString error;
        description = TaskDescription::load(fileName, &error);
        if (!description) {
            showError(nullptr, error);
            return 1;
        }
    } else {
        description = TaskDescription::firstTask();
    }
    const auto window = std::make_unique<TaskWindow>(*description);
    centerOnScreen(window.get());
    window->show();
    return app.exec();
}
