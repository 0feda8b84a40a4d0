#pragma once

#include "task.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SpeedButton;
class WorksheetGrid;

// The task window: a worksheet under a picture of the spreadsheet program's toolbars, with the
// instruction that walks the student through the task below it.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

private:
    void createControls();
    void createHeaders();
    void createSpeedButtons();
    void showStep(Task::Outcome outcome);

    void Button1Click();
    void SpeedButton5Click();
    void SpeedButton6Click();

    Task m_task;

    QLabel *Image1 = nullptr;
    SpeedButton *SpeedButton1 = nullptr;
    SpeedButton *SpeedButton2 = nullptr;
    SpeedButton *SpeedButton3 = nullptr;
    SpeedButton *SpeedButton4 = nullptr;
    SpeedButton *SpeedButton5 = nullptr;
    SpeedButton *SpeedButton6 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    WorksheetGrid *StringGrid1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
};
