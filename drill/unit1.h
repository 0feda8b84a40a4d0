#pragma once

#include <QWidget>

// The task window: a worksheet under the spreadsheet program's toolbars.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
};
