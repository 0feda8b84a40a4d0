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
    // The task is described beside the program; with no description the program runs the
    // classic exercise.
    const QString fileName =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("task.ini"));
    std::unique_ptr<TaskWindow> window;
    if (QFileInfo(fileName).isSymLink() || QFileInfo::exists(fileName)) {
        QString error;
        const std::optional<TaskDescription> description = TaskDescription::load(fileName, &error);
        if (!description) {
            showError(nullptr, error);
            return 1;
        }
        window = std::make_unique<TaskWindow>(*description);
    } else {
        window = std::make_unique<TaskWindow>();
    }
    centerOnScreen(window.get());
    window->show();
    return app.exec();
}
