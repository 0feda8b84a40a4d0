#pragma once

#include <QToolButton>

// A hot spot over a pictured toolbar button: it draws nothing of its own, so the picture shows
// through, only a raised frame while the mouse is over it and a sunken one while it is held
// down. It never takes the keyboard focus.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
