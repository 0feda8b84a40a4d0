#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

// The administrator password typed into a window's field, checked against the one set beside
// the program. The field is cleared at once. The window itself says why nothing can be checked,
// or that the password is wrong. "ОK" is disabled while Argon2id runs off the window's thread,
// and gets back the focus it had. `accepted` runs only for the right password, and only while
// the window is still shown.
void checkAdminPassword(QWidget *window, QLineEdit *field, QPushButton *ok,
                        const QString &programFolder, std::function<void()> accepted);
