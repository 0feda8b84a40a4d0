/*
 * Declares the window that runs one test attempt over its own QuestionBank, with Attempt holding
 * the drawn numbers and the keys. Its controls are null until setVisible(true) first builds them,
 * and the attempt starts only after that. Question buttons then move the bank's record, radio
 * buttons write letters into the mark labels, and Button21 grades those labels.
 */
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
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *mainWindow, QWidget *parent = nullptr);

    QuestionBank &table() { return m_table; }
    const Attempt &attempt() const { return m_attempt; }
    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void activateOnce();
    void FormActivate();
    void questionButtonClick(int position);
    void radioButtonClick(int option);
    void Button21Click();
    void uncheckRadioButtons();
    // Fills the data-bound edits from the table's current record.
    void showRecord();
    // Positions start at 1: position 1 reads m_marks[0], which is Label8.
    QLabel *markLabel(int position) const { return m_marks[size_t(position - 1)]; }

    QWidget *m_mainWindow;
    QuestionBank m_table;
    Attempt m_attempt;
    // Set at the first activation while visible and not reset, so later activations keep the drawn
    // questions.
    bool m_activated = false;

    std::array<QPushButton *, Attempt::kSize> m_questionButtons{};
    std::array<QLabel *, Attempt::kSize> m_marks{}; // Label8 .. Label27
    std::array<QRadioButton *, 4> m_radioButtons{};
    std::array<QLineEdit *, 4> m_optionEdits{};     // DBEdit2 .. DBEdit5
    QButtonGroup *m_radioGroup = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *DBEdit1 = nullptr;
    QLineEdit *DBEdit7 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button21 = nullptr;
    QPushButton *Button22 = nullptr;
};
