#pragma once

#include <QMainWindow>

// The course shell's main window: the course menu over a background picture.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
};
