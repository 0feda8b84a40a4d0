#include "titlewindow.h"

#include "windowstyle.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

TitleWindow::TitleWindow(QWidget *parent) : QWidget(parent)
{
    // The outer 578 x 460 of the layout less the frame it was drawn with: a size to start at, not
    // a fixed one.
    WindowLook look;
    look.objectName = QStringLiteral("Form2");
    look.size = QSize(570, 433);
    look.captionButtons = false;
    setUpWindow(this, look);
    createControls();
}

void TitleWindow::createControls()
{
    // Placed by hand, outside any layout: the picture keeps its place and size whatever the
    // window's size, and a smaller window simply cuts it off.
    m_titlePicture = new QLabel(this);
    m_titlePicture->setObjectName(QStringLiteral("Image1"));
    m_titlePicture->setGeometry(0, 0, 569, 425);
    m_titlePicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_titlePicture->setPixmap(QPixmap(QStringLiteral(":/title.jpg")));
    m_titlePicture->installEventFilter(this);
    // The picture is the window's one control: it holds the focus, so Enter or the space bar
    // opens the course as a click does, and a screen reader says what it does.
    m_titlePicture->setFocusPolicy(Qt::StrongFocus);
    m_titlePicture->setAccessibleName(QStringLiteral("Открыть курс"));
    m_titlePicture->setAccessibleDescription(
        QStringLiteral("Нажмите Enter или пробел, чтобы открыть курс"));
    m_titlePicture->setFocus();
}

bool TitleWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titlePicture && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            m_titlePicture->rect().contains(mouse->position().toPoint())) {
            openCourse();
            return true;
        }
    }
    if (watched == m_titlePicture && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                      key->key() == Qt::Key_Space)) {
            openCourse();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TitleWindow::openCourse()
{
    emit courseRequested();
    hide();
}

void TitleWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}
