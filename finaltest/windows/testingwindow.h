#pragma once

#include "exam.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QThread;
class QTimer;

// The testing window: twenty questions of the bank, the marks under their buttons, the check.
// The attempt holds the state; the window shows it.
class TestingWindow : public QWidget
{
    Q_OBJECT
public:
    // The bank is looked for in that folder.
    explicit TestingWindow(const QString &bankFolder, QWidget *parent = nullptr);
    ~TestingWindow() override;

    QuestionBank &bank() { return m_exam.bank(); }
    // Who sits the test, when the results journal is on: each check that gives a mark is then
    // written in the journal before the mark shows.
    void setStudent(const QString &student, const QString &group);
    const Attempt &attempt() const { return m_exam.attempt(); }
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
    void readQuestionAloud();
    void showMark(int position);

    // Shows the count of right answers and the mark it earns, after the text.
    void showResult(int count, const QString &before = QString());
    // Sends the checks that wait for the server, away from the window's thread, while any wait.
    void sendKeptChecks();

    Exam m_exam;
    QTimer *m_keptTimer = nullptr;
    QThread *m_sender = nullptr;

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
