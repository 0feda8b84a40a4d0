#pragma once

#include "questionbank.h"

#include <QWidget>

#include <array>
#include <functional>

class BankModel;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;

// The question editor: the administrator's window over the whole bank.
class QuestionEditor : public QWidget
{
    Q_OBJECT
public:
    // The bank is looked for in that folder.
    explicit QuestionEditor(const QString &bankFolder, QWidget *parent = nullptr);

    QuestionBank &bank() { return m_bank; }
    void setVisible(bool visible) override;

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void createGrid();
    void openBank();
    void closeBank();
    void writeQuestion();
    bool gridKeyPressed(QKeyEvent *key);
    void gridRowChanged(int row);

    // Runs a bank operation through the grid's model, shows its error if it fails, and puts the
    // grid's cursor on the bank's current record either way.
    bool runOnBank(const std::function<void()> &operation);
    void syncGridCursor();
    void commitGridEditor();
    void clearEntries();
    int markedOption() const;

    QuestionBank m_bank;
    BankModel *m_model = nullptr;
    bool m_syncing = false;

    QPlainTextEdit *m_questionEdit = nullptr;
    // Options A to D.
    std::array<QPlainTextEdit *, 4> m_optionEdits{};
    std::array<QRadioButton *, 4> m_radioButtons{};
    QPushButton *m_writeButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QTableView *m_grid = nullptr;
};
