#pragma once

#include "coursewindow.h"
#include "titlewindow.h"

// The shell's two windows, made in the program's order and wired to each other: the title
// picture brings up the course window, and closing the course window closes the title window.
// Neither window knows the other; quitting on the title window's close is left to the caller.
struct ShellWindows
{
    // The course root holds the pages and the programs of the course menu.
    explicit ShellWindows(const QString &courseRoot);

    CourseWindow course;
    TitleWindow title;
};
