#pragma once

#include <QObject>

class QWidget;

// The activation events of a window as the programs mean them: activated() when the window is
// first shown, once it is on screen, and again whenever it becomes the program's active window
// coming from another modeless window of the program; deactivated() when another modeless
// window of the program takes the focus from it. A modal box shown over the window and a switch
// to another application count as neither. Some window systems never activate a window they
// show, hence the first showing counts by itself.
class WindowActivation : public QObject
{
    Q_OBJECT
public:
    explicit WindowActivation(QWidget *window);

signals:
    void activated();
    void deactivated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activate();

    QWidget *m_window;
    bool m_active = false;
};
