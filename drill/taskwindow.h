#pragma once

#include "taskscript.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SpeedButton;
class WorksheetGrid;
class WorksheetModel;

// The task window: a worksheet under a picture of the spreadsheet program's toolbars, with the
// instruction that walks the student through the task below it.
class TaskWindow : public QWidget
{
    Q_OBJECT
public:
    // Task 1 unless a description is given.
    explicit TaskWindow(const TaskDescription &description = TaskDescription::firstTask(),
                        QWidget *parent = nullptr);
    ~TaskWindow() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void createControls();
    void createHiddenControls();
    void createHeaders();
    void createSpeedButtons();
    void connectButtons();
    void pressButton(TaskAction action);
    void showStep(TaskScript::Outcome outcome);
    void showInstruction(const QString &text);

    TaskScript m_script;
    WorksheetModel *m_model = nullptr;
    bool m_painted = false;

    SpeedButton *m_autoSumButton = nullptr;
    SpeedButton *m_boldButton = nullptr;
    SpeedButton *m_italicButton = nullptr;
    SpeedButton *m_underlineButton = nullptr;
    SpeedButton *m_currencyButton = nullptr;
    SpeedButton *m_percentButton = nullptr;
    QComboBox *m_fontSizeBox = nullptr;
    QLineEdit *m_formulaBar = nullptr;
    WorksheetGrid *m_grid = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPlainTextEdit *m_instruction = nullptr;
};
