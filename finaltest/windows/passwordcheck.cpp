/*
 * Checks the typed administrator password against the stored hash and calls `accepted` if it is
 * right. Loading the hash happens at once, while the comparison runs in the background and ends in
 * the callback. The disabled button marks a check in progress from one to the other.
 */
#include "passwordcheck.h"

#include "adminpassword.h"
#include "bankerror.h"
#include "examtexts.h"
#include "messagebox.h"

#include <QLineEdit>
#include <QPushButton>

using namespace ExamTexts;

void checkAdminPassword(QWidget *window, QLineEdit *field, QPushButton *ok,
                        const QString &programFolder, std::function<void()> accepted)
{
    // Enter in the field while a check runs starts no second one.
    if (!ok->isEnabled())
        return;
    const QString typed = field->text();
    // Cleared before anything can fail, so each outcome below leaves the field empty.
    field->clear();
    QByteArray hash;
    try {
        hash = AdminPassword::load(AdminPassword::settingsPath(programFolder));
    } catch (const BankError &e) {
        showMessage(window, e.text());
        return;
    }
    if (hash.isEmpty()) {
        showMessage(window, kPasswordNotSet);
        return;
    }
    // Asked before disabling, since a disabled button loses the focus; the callback gives it back.
    const bool hadFocus = ok->hasFocus();
    ok->setEnabled(false);
    AdminPassword::verifyInBackground(window, hash, typed,
                                      [window, ok, hadFocus, accepted](bool right) {
                                          // Comes before the visibility test, so a window closed
                                          // meanwhile and shown again has a working button.
                                          ok->setEnabled(true);
                                          if (hadFocus)
                                              ok->setFocus();
                                          // A window closed during the check has no one left to let
                                          // in.
                                          if (!window->isVisible())
                                              return;
                                          if (right)
                                              accepted();
                                          else
                                              showMessage(window, kWrongPassword);
                                      });
}
