#pragma once

#include "questionbank.h"

#include <QWidget>

// The question editor: the administrator's window over the whole bank.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *mainWindow, QWidget *parent = nullptr);

    QuestionBank &table() { return m_table; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormActivate();

    QWidget *m_mainWindow;
    QuestionBank m_table;
};
