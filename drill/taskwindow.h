#pragma once

#include "task.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SpeedButton;
class WorksheetGrid;

// The task window: a worksheet under a picture of the spreadsheet program's toolbars, with the
// instruction that walks the student through the task below it.
class TaskWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TaskWindow(QWidget *parent = nullptr);

private:
    void createControls();
    void createHeaders();
    void createSpeedButtons();
    void showStep(Task::Outcome outcome);

    void nextStep();
    void applyCurrencyFormat();
    void applyPercentStyle();

    Task m_task;

    SpeedButton *m_currencyButton = nullptr;
    SpeedButton *m_percentButton = nullptr;
    QComboBox *m_fontSizeBox = nullptr;
    QLineEdit *m_formulaBar = nullptr;
    WorksheetGrid *m_grid = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPlainTextEdit *m_instruction = nullptr;
};
