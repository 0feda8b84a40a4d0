#pragma once

#include "unit1.h"
#include "unit2.h"
#include "unit3.h"

#include <QString>

// The program's three windows, created in their order over a program folder: the access window
// first, as the main window, then the testing window and the question editor.
struct ProgramWindows
{
    TForm3 form3;
    TForm2 form2;
    TForm1 form1;

    explicit ProgramWindows(const QString &folder) : form3(folder), form2(&form3), form1(&form3)
    {
        form3.setWindows(&form2, &form1);
    }
};
