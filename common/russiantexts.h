#pragma once

class QCoreApplication;

// Makes Qt's own texts Russian, like the rest of the course: the buttons of the message boxes,
// the edits' context menus, and the like, and makes Russian the default locale. Where Qt's
// Russian catalogue is not installed those texts stay English and the program works on.
void useRussianQtTexts(QCoreApplication &app);
