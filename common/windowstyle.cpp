#include "windowstyle.h"

#include "emptycaption.h"

#include <QPalette>
#include <QScreen>
#include <QWidget>

QFont pixelFont(const QString &family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont formFont(int pixelSize, bool bold)
{
    return pixelFont(QStringLiteral("MS Sans Serif"), pixelSize, bold);
}

void setBackgroundColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void centerOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void setUpWindow(QWidget *window, const WindowLook &look)
{
    window->setObjectName(look.objectName);
    if (!look.captionButtons)
        window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (!look.title.isEmpty())
        window->setWindowTitle(look.title);
    else
        keepCaptionEmpty(window);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Highlight, kSelection);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    window->setPalette(palette);
    if (look.fontPixels > 0)
        window->setFont(formFont(look.fontPixels));
    if (look.background.isValid())
        setBackgroundColor(window, look.background);
    if (look.size.isEmpty())
        return;
    if (look.fixedSize)
        window->setFixedSize(look.size);
    else
        window->resize(look.size);
}
