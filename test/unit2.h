#pragma once

#include "questionbank.h"

#include <QWidget>

// The testing window: twenty questions of the bank, the marks and the check.
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *mainWindow, QWidget *parent = nullptr);

    QuestionBank &table() { return m_table; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_mainWindow;
    QuestionBank m_table;
};
