#pragma once

#include "task.h"
#include "taskscript.h"

#include <QWidget>

#include <memory>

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
    // The classic exercise: the specialities and their fees in currency format.
    explicit TaskWindow(QWidget *parent = nullptr);
    // A task read from a description.
    explicit TaskWindow(const TaskDescription &description, QWidget *parent = nullptr);
    ~TaskWindow() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setUp();
    void createControls();
    void createHeaders();
    void createSpeedButtons();
    void showStep(Task::Outcome outcome);
    void showInstruction(const QString &text);

    void nextStep();
    void applyCurrencyFormat();
    void applyPercentStyle();

    // The task read from a description.
    void connectScript();
    void pressButton(TaskAction action);
    void showScriptStep(TaskScript::Outcome outcome);
    void showCell(int column, int row);

    Task m_task;
    std::unique_ptr<TaskScript> m_script;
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
