#pragma once

#include "windowactivation.h"

#include <QSignalSpy>
#include <QWidget>

// Watches the activation of a window, which runs the window's first step once it is on screen:
// the testing window's draw, the editor's opening of the bank. Make it before the window shows.
class ActivationSpy : public QSignalSpy
{
public:
    explicit ActivationSpy(QWidget *window)
        : QSignalSpy(window->findChild<WindowActivation *>(), &WindowActivation::activated)
    {}

    // Whether the activation has run its step, boxes included, waiting for it up to the timeout.
    bool ran(int timeoutMs = 10000) { return count() > 0 || wait(timeoutMs); }
};
