#pragma once

#include "questionbank.h"

#include <QWidget>

#include <array>
#include <functional>

class BankModel;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;

// The question editor: the administrator's window over the whole bank.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *mainWindow, QWidget *parent = nullptr);

    QuestionBank &table() { return m_table; }
    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void createGrid();
    void FormActivate();
    void FormDeactivate();
    void Button1Click();
    bool DBGrid1KeyDown(QKeyEvent *key);
    void DBGrid1RowChanged(int row);

    // Runs a bank operation through the grid's model, shows its error if it fails, and puts the
    // grid's cursor on the bank's current record either way.
    bool runOnBank(const std::function<void()> &operation);
    void syncGridCursor();
    void commitGridEditor();
    void clearEntries();
    int markedOption() const;

    QWidget *m_mainWindow;
    QuestionBank m_table;
    BankModel *m_model = nullptr;
    bool m_syncing = false;
    bool m_leftForWindow = false;

    QLabel *Label1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    // Options A to D: Label2..Label5, Memo2..Memo5, Radiobutton1..Radiobutton4.
    std::array<QLabel *, 4> m_optionLabels{};
    std::array<QPlainTextEdit *, 4> m_optionMemos{};
    std::array<QRadioButton *, 4> m_radioButtons{};
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QTableView *DBGrid1 = nullptr;
};
