#include "shellwindows.h"

ShellWindows::ShellWindows(const QString &courseRoot) : course(courseRoot)
{
    QObject::connect(&title, &TitleWindow::courseRequested, &course, [this] {
        course.prepare(); // done already unless the picture was clicked at once
        course.show();
        course.raise();
        course.activateWindow();
    });
    // Queued, so that the course window is gone before the title window closes and ends the
    // program.
    QObject::connect(&course, &CourseWindow::closed, &title, &QWidget::close, Qt::QueuedConnection);
}
