#pragma once

#include "attempt.h"
#include "questionbank.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The testing window: twenty questions of the bank, the marks under their buttons, the check.
// The attempt holds the state; the window shows it.
class TestingWindow : public QWidget
{
    Q_OBJECT
public:
    // The bank is looked for in that folder.
    explicit TestingWindow(const QString &bankFolder, QWidget *parent = nullptr);

    QuestionBank &bank() { return m_bank; }
    const Attempt &attempt() const { return m_attempt; }
    void setVisible(bool visible) override;

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void startAttempt();
    void showQuestion(int position);
    void markAnswer(int option);
    void checkAnswers();
    void uncheckRadioButtons();
    // Shows the question of the current position as the attempt drew it.
    void showDrawnQuestion();
    void disableAttempt();
    void showPosition();
    void showMark(int position);

    QuestionBank m_bank;
    Attempt m_attempt;

    std::array<QPushButton *, Attempt::kSize> m_questionButtons{};
    std::array<QLabel *, Attempt::kSize> m_markLabels{};
    std::array<QRadioButton *, 4> m_radioButtons{};
    std::array<QLineEdit *, 4> m_optionEdits{};
    QButtonGroup *m_radioGroup = nullptr;
    QLabel *m_positionLabel = nullptr;
    QLineEdit *m_questionEdit = nullptr;
    QLineEdit *m_keyEdit = nullptr;
    QLineEdit *m_countEdit = nullptr;
    QPushButton *m_checkButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
