#pragma once

class QWidget;

// Keeps a top-level window's caption empty on the X display. Qt gives a window without a title
// the program's name as its caption; a window laid out with an empty caption must not show it.
// Does nothing on other platforms.
void keepCaptionEmpty(QWidget *window);
