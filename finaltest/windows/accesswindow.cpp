#include "accesswindow.h"

#include "examtexts.h"
#include "passwordcheck.h"
#include "windowstyle.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ExamTexts;

QString programFolder()
{
    // applicationFilePath() follows a symbolic link to the real program file.
    const QString path = QCoreApplication::applicationFilePath();
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

AccessWindow::AccessWindow(const QString &folder, QWidget *parent)
    : QWidget(parent), m_programFolder(folder)
{
    // 432 x 108 with the frame of a sizeable window.
    setUpWindow(this, {.objectName = QStringLiteral("Form3"),
                       .title = kAccessTitle,
                       .size = QSize(424, 81),
                       .captionButtons = false,
                       .fontPixels = 11,
                       .background = kSkyBlue});
    createControls();
}

void AccessWindow::createControls()
{
    const QFont bold = formFont(11, true);

    m_closeButton = new QPushButton(kClose, this);
    m_closeButton->setObjectName(QStringLiteral("Button1"));
    m_closeButton->setGeometry(304, 40, 105, 25);

    m_okButton = new QPushButton(kOk, this);
    m_okButton->setObjectName(QStringLiteral("Button2"));
    m_okButton->setGeometry(304, 8, 105, 25);

    for (QPushButton *button : {m_closeButton, m_okButton}) {
        button->setFont(bold);
        // Enter clicks the button that has the focus, and only that one.
        button->setAutoDefault(true);
    }

    m_roleBox = new QComboBox(this);
    m_roleBox->setObjectName(QStringLiteral("ComboBox1"));
    m_roleBox->setGeometry(16, 8, 273, 21);
    m_roleBox->setEditable(true);
    m_roleBox->setInsertPolicy(QComboBox::NoInsert);
    m_roleBox->setCompleter(nullptr); // a typed role is taken letter for letter
    m_roleBox->addItems({kAdministrator, kUser, QString()});
    m_roleBox->setCurrentIndex(1);
    // On Linux a box's name on the bus is its text, the role chosen; what it asks for goes
    // in the description.
    m_roleBox->setAccessibleName(QStringLiteral("Роль"));
    m_roleBox->setAccessibleDescription(QStringLiteral("Роль"));
    m_roleBox->lineEdit()->setAccessibleName(QStringLiteral("Роль"));

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("Edit1"));
    m_passwordEdit->setGeometry(16, 40, 161, 21);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->hide();
    // Named for a screen reader; a password edit gives it stars at most, never the text.
    m_passwordEdit->setAccessibleName(QStringLiteral("Пароль"));
    m_passwordEdit->setAccessibleDescription(kEnterPassword);

    m_passwordPrompt = new QLabel(kEnterPassword, this);
    m_passwordPrompt->setObjectName(QStringLiteral("Label1"));
    m_passwordPrompt->move(185, 44);
    m_passwordPrompt->adjustSize();
    m_passwordPrompt->hide();

    setTabOrder(m_closeButton, m_okButton);
    setTabOrder(m_okButton, m_roleBox);
    setTabOrder(m_roleBox, m_passwordEdit);
    m_closeButton->setFocus();

    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_okButton, &QPushButton::clicked, this, &AccessWindow::enter);
    connect(m_roleBox, &QComboBox::editTextChanged, this, &AccessWindow::roleChanged);
}

void AccessWindow::showEvent(QShowEvent *event)
{
    centerOnScreen(this);
    QWidget::showEvent(event);
}

void AccessWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void AccessWindow::roleChanged(const QString &text)
{
    const bool administrator = text == kAdministrator;
    if (administrator || text == kUser) {
        // The password shows as stars through a style sheet; the style sheet's engine comes
        // when the edit first shows, not with the window.
        if (administrator && m_passwordEdit->styleSheet().isEmpty()) {
            m_passwordEdit->setStyleSheet(
                QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        }
        m_passwordEdit->setVisible(administrator);
        m_passwordPrompt->setVisible(administrator);
    }
}

void AccessWindow::enter()
{
    if (m_roleBox->currentText() != kAdministrator) {
        emit userChosen();
        return;
    }

    checkAdminPassword(this, m_passwordEdit, m_okButton, m_programFolder,
                       [this] { emit administratorAccepted(); });
}
