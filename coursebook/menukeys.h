#pragma once

#include <QObject>

class QMenuBar;

// Reaches the course menu from the keyboard as in Windows programs, its items having no
// accelerator letters: F10, or Alt pressed and released alone, puts the focus on the menu bar
// with its first menu highlighted (drawn lit, whatever the style); the arrows walk the menus, Enter
// chooses, Esc gives the focus back to the control that had it. F10 or a lone Alt once more leaves
// the bar as well. Made a child of the bar, it lives as long as the bar does.
class MenuKeys : public QObject
{
    Q_OBJECT
public:
    explicit MenuKeys(QMenuBar *bar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleKeyboardMode();

    QMenuBar *m_bar;
};
