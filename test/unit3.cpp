/*
 * Opens the program with a choice of role and passes control to one of two other windows.
 * Button2Click compares the text of ComboBox1 with the administrator role: that role needs a
 * password checked against a stored hash, and other text leads straight to the testing window.
 * FormActivate gives both windows' banks the program folder, so setWindows has to run before this
 * window is shown or its buttons are used. After a successful choice this window is hidden, not
 * closed.
 */
#include "unit3.h"

#include "adminpassword.h"
#include "messagebox.h"
#include "unit1.h"
#include "unit2.h"
#include "windowstyle.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kAdministrator = QStringLiteral("Администратор");
const QString kUser = QStringLiteral("Пользователь");
} // namespace

QString programFolder()
{
    // applicationFilePath() follows a symbolic link to the real program file.
    const QString path = QCoreApplication::applicationFilePath();
    // The + 1 keeps the separator: "/opt/test/app" gives "/opt/test/". Without a slash lastIndexOf
    // returns -1, so the result is an empty string.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

TForm3::TForm3(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_programFolder(folder)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Установка прав доступа"));
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setBackgroundColor(this, kSkyBlue);
    // 432 x 108 with the frame of a sizeable window.
    resize(424, 81);
    createControls();
}

void TForm3::createControls()
{
    const QFont bold = pixelFont(QStringLiteral("MS Sans Serif"), 11, true);

    Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(304, 40, 105, 25);

    Button2 = new QPushButton(QStringLiteral("ОK"), this); // Cyrillic О, Latin K
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(304, 8, 105, 25);

    for (QPushButton *button : {Button1, Button2}) {
        button->setFont(bold);
        // Enter clicks the button that has the focus, and only that one.
        button->setAutoDefault(true);
    }

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(16, 8, 273, 21);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr); // a typed role is taken letter for letter
    ComboBox1->addItems({kAdministrator, kUser, QString()});
    // Index 1 is kUser, which matches the password controls starting hidden below. The change
    // signal is connected only at the end, so this selection does not reach ComboBox1Change while
    // Edit1 and Label1 are still null.
    ComboBox1->setCurrentIndex(1);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 40, 161, 21);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    Edit1->hide();

    Label1 = new QLabel(QStringLiteral("Введите пароль"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(185, 44);
    Label1->adjustSize();
    Label1->hide();

    setTabOrder(Button1, Button2);
    setTabOrder(Button2, ComboBox1);
    setTabOrder(ComboBox1, Edit1);
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TForm3::ComboBox1Change);
}

// Only the pointers are stored here. FormActivate skips a null window, but Button2Click uses both
// without a check, so they must be set and alive before a click.
void TForm3::setWindows(TForm2 *form2, TForm1 *form1)
{
    m_form2 = form2;
    m_form1 = form1;
}

bool TForm3::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void TForm3::showEvent(QShowEvent *event)
{
    centerOnScreen(this);
    // Not every window system activates a window it shows; the bank's location must be set
    // before either window can open it, and setting it again changes nothing.
    FormActivate();
    QWidget::showEvent(event);
}

void TForm3::closeEvent(QCloseEvent *event)
{
    // Hiding the window sends no close event, so the hide() calls in Button2Click do not emit
    // closed().
    QWidget::closeEvent(event);
    emit closed();
}

void TForm3::FormActivate()
{
    if (m_form2)
        m_form2->table().setLocation(m_programFolder);
    if (m_form1)
        m_form1->table().setLocation(m_programFolder);
}

void TForm3::ComboBox1Change(const QString &text)
{
    // This runs on each edit of the text. A text that equals neither role leaves the password
    // controls as they were: deleting one letter of the administrator role keeps them visible, and
    // they go only when the text equals kUser.
    const bool administrator = text == kAdministrator;
    if (administrator || text == kUser) {
        Edit1->setVisible(administrator);
        Label1->setVisible(administrator);
    }
}

void TForm3::Button2Click()
{
    // The match is exact, including case, so the empty entry or a partly typed role also takes
    // this branch.
    if (ComboBox1->currentText() != kAdministrator) {
        m_form2->show();
        m_form2->activateWindow();
        hide();
        return;
    }

    const QByteArray hash = AdminPassword::load(AdminPassword::settingsPath(m_programFolder));
    // An empty hash ends the click here, so verify is not called without a stored password.
    if (hash.isEmpty()) {
        showMessage(this, QStringLiteral("Пароль администратора не задан. Задайте его программой "
                                         "set-admin-password из папки программы test."));
        Edit1->clear();
        return;
    }
    if (!AdminPassword::verify(hash, Edit1->text())) {
        showMessage(this, QStringLiteral("Пароль не верный!!!"));
        Edit1->clear();
        return;
    }
    // Each path through the administrator branch clears the entry, so the typed password does not
    // stay in the field once the window is hidden.
    Edit1->clear();
    m_form1->show();
    m_form1->activateWindow();
    hide();
}
