#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// The sky blue of the test program's windows.
inline constexpr QColor kSkyBlue(166, 202, 240);

// A font of the given family at a height in pixels; where the family is missing the system's
// sans-serif font takes its place at the same height.
QFont pixelFont(const QString &family, int pixelSize, bool bold = false);

// Fills the widget's background with a plain colour.
void setBackgroundColor(QWidget *widget, const QColor &color);

// Places a top-level window at the centre of the screen it is on.
void centerOnScreen(QWidget *window);
