#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The access window: the role choice, the administrator password, and the program's main window.
// It knows no other window: it says which role was let in, and the program's wiring shows the
// window for it.
class AccessWindow : public QWidget
{
    Q_OBJECT
public:
    // The program folder holds the settings file with the administrator password.
    explicit AccessWindow(const QString &programFolder, QWidget *parent = nullptr);

signals:
    // "ОK" with any role but the administrator's.
    void userChosen();
    // "ОK" as the administrator, with the right password. The password is checked off the
    // window's thread, with "ОK" disabled meanwhile, so this comes a moment after the click.
    void administratorAccepted();
    // The main window was closed: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void roleChanged(const QString &text);
    void enter();
    // The end of a password check, which runs off this window's thread.

    QString m_programFolder;

    QPushButton *m_closeButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QComboBox *m_roleBox = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLabel *m_passwordPrompt = nullptr;
};

// The folder of the running executable, ending in the separator, wherever it was started from.
QString programFolder();
