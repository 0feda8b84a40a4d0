#include "messagebox.h"

#include "programtitle.h"

#include <QMessageBox>

void showMessage(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, programTitle(), text);
}

void showError(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, programTitle(), text);
}

bool confirm(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, programTitle(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}
