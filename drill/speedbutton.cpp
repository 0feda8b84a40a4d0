#include "speedbutton.h"

#include <QPainter>
#include <qdrawutil.h>

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

void SpeedButton::paintEvent(QPaintEvent *)
{
    if (!isEnabled())
        return;
    const bool sunken = isDown();
    if (!sunken && !underMouse())
        return;
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), sunken, 1);
}
