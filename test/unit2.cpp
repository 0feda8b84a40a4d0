#include "unit2.h"

#include "windowstyle.h"

#include <QCloseEvent>

TForm2::TForm2(QWidget *mainWindow, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Итоговое тестирование "));
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setBackgroundColor(this, kSkyBlue);
    setFixedSize(807, 402);
}

void TForm2::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    m_mainWindow->close();
}
