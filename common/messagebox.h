#pragma once

#include <QString>

class QWidget;

// The modal boxes the programs show, all with the program's title: a message about the user's
// input and the error box for a fault of the system underneath, each with one OK button, and a
// question the user confirms with OK or declines with Cancel, Cancel being the default.
void showMessage(QWidget *parent, const QString &text);
void showError(QWidget *parent, const QString &text);
bool confirm(QWidget *parent, const QString &text);
