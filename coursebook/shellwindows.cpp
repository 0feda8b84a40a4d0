#include "shellwindows.h"

ShellWindows::ShellWindows(const QString &courseRoot) : course(courseRoot)
{
    QObject::connect(&title, &TitleWindow::courseRequested, &course, [this] {
        course.show();
        course.raise();
        course.activateWindow();
    });
    // Queued, so that the course window is gone before the title window closes and ends the
    // program.
    QObject::connect(&course, &CourseWindow::closed, &title, &QWidget::close, Qt::QueuedConnection);
}
