#pragma once

#include <QString>

class QWidget;

// The two kinds of modal box the programs show, both with one OK button and the program's title:
// a message about the user's input, and the error box for a fault of the system underneath.
void showMessage(QWidget *parent, const QString &text);
void showError(QWidget *parent, const QString &text);
