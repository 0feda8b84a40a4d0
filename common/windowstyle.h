#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

class QWidget;

// The sky blue of the test program's windows.
inline constexpr QColor kSkyBlue(166, 202, 240);
// The selection, white on the blue of the classic spreadsheet programs: Qt's own lighter blue
// leaves white text at 3.7:1, below what a reader with low vision needs.
inline constexpr QColor kSelection(49, 106, 197);

// A font of the given family at a height in pixels; where the family is missing the system's
// sans-serif font takes its place at the same height.
QFont pixelFont(const QString &family, int pixelSize, bool bold = false);
// The windows' own font, "MS Sans Serif", at a height in pixels.
QFont formFont(int pixelSize = 11, bool bold = false);

// Fills the widget's background with a plain colour.
void setBackgroundColor(QWidget *widget, const QColor &color);

// Places a top-level window at the centre of the screen it is on.
void centerOnScreen(QWidget *window);

// What every window of the course sets when it is made. A field left at its default keeps what
// Qt gives. Every window draws its selections in kSelection.
struct WindowLook
{
    QString objectName{};
    QString title{};
    // The client area; empty leaves the size to the window.
    QSize size{};
    bool fixedSize = false;
    // False: a title bar with neither a system menu nor a caption button.
    bool captionButtons = true;
    // The window's font in pixels, "MS Sans Serif"; 0 keeps the application's.
    int fontPixels = 0;
    QColor background{};
};
void setUpWindow(QWidget *window, const WindowLook &look);
