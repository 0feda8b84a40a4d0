#include "windowactivation.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

WindowActivation::WindowActivation(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

void WindowActivation::activate()
{
    if (m_active || !m_window->isVisible())
        return;
    m_active = true;
    emit activated();
}

bool WindowActivation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Queued, so that whatever showed the window has finished before the handler runs.
        if (!event->spontaneous())
            QTimer::singleShot(0, this, &WindowActivation::activate);
        break;
    case QEvent::WindowActivate:
        activate();
        break;
    case QEvent::WindowDeactivate: {
        const QWidget *taker = QApplication::activeWindow();
        if (m_active && taker && taker != m_window && !taker->isModal() &&
            !QApplication::activeModalWidget()) {
            m_active = false;
            emit deactivated();
        }
        break;
    }
    default:
        break;
    }
    return false;
}
