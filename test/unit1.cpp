#include "unit1.h"

#include "messagebox.h"
#include "windowstyle.h"

#include <QCloseEvent>

TForm1::TForm1(QWidget *mainWindow, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Запись нового вопроса"));
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setBackgroundColor(this, kSkyBlue);
    setFixedSize(916, 300);
}

bool TForm1::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void TForm1::FormActivate()
{
    try {
        m_table.open();
    } catch (const BankError &e) {
        showError(this, e.text());
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing the editor by any means ends the program, dropping a pending record.
    m_table.close();
    QWidget::closeEvent(event);
    m_mainWindow->close();
}
