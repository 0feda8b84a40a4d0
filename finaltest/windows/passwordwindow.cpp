/*
 * Shows a small fixed-size window with a masked password field and turns a right password into the
 * accepted() signal. The button's click and Return in the field both lead to enter(), which hands
 * the field, the button and the folder to checkAdminPassword(). The answer comes back later
 * through the callback, and this class keeps no copy of what was typed.
 */
#include "passwordwindow.h"

#include "examtexts.h"
#include "passwordcheck.h"
#include "windowstyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ExamTexts;

PasswordWindow::PasswordWindow(const QString &programFolder, QWidget *parent)
    : QWidget(parent), m_programFolder(programFolder)
{
    setUpWindow(this, {.objectName = QStringLiteral("FormPassword"),
                       .title = kResultsTitle,
                       .size = QSize(424, 81),
                       .fixedSize = true,
                       .captionButtons = false,
                       .fontPixels = 11,
                       .background = kSkyBlue});
    const QFont bold = formFont(11, true);
    auto prompt = new QLabel(kEnterPassword, this);
    prompt->setFont(bold);
    prompt->move(16, 12);
    prompt->adjustSize();
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    m_passwordEdit->setGeometry(16, 40, 273, 21);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    prompt->setBuddy(m_passwordEdit);

    m_okButton = new QPushButton(kOk, this);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_okButton->setGeometry(304, 8, 105, 25);
    m_okButton->setDefault(true);
    auto close = new QPushButton(kClose, this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setGeometry(304, 40, 105, 25);
    for (QPushButton *button : {m_okButton, close})
        button->setFont(bold);
    connect(m_okButton, &QPushButton::clicked, this, &PasswordWindow::enter);
    // The window is a plain QWidget, not a QDialog, so a default button does not answer Return
    // from the field; the field's own signal has to.
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &PasswordWindow::enter);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void PasswordWindow::showEvent(QShowEvent *event)
{
    centerOnScreen(this);
    // Done at each show, so a window that is shown again also starts with the cursor in the field.
    m_passwordEdit->setFocus();
    QWidget::showEvent(event);
}

void PasswordWindow::enter()
{
    checkAdminPassword(this, m_passwordEdit, m_okButton, m_programFolder,
                       [this] { emit accepted(); });
}
