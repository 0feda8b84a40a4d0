#include "unit2.h"

#include "unit1.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>

TForm2::TForm2(TForm1 *form1) : m_form1(form1)
{
    setObjectName(QStringLiteral("Form2"));
    // A title bar with neither a system menu nor a caption button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The outer 578 x 460 of the layout less the frame it was drawn with.
    resize(570, 433);
    createControls();
    // Queued, so that the main window is gone before this one closes and ends the program.
    connect(m_form1, &TForm1::closed, this, &QWidget::close, Qt::QueuedConnection);
}

void TForm2::createControls()
{
    // Placed by hand, outside any layout: the picture keeps its place and size whatever the
    // window's size, and a smaller window simply cuts it off.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 569, 425);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap(QStringLiteral(":/title.jpg")));
    Image1->installEventFilter(this);
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            Image1->rect().contains(mouse->position().toPoint())) {
            Image1Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::Image1Click()
{
    m_form1->show();
    m_form1->raise();
    m_form1->activateWindow();
    hide();
}

void TForm2::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}
