#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

// The results program's door: the administrator password of the test beside it, checked off
// the window's thread with "ОK" disabled meanwhile.
class PasswordWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PasswordWindow(const QString &programFolder, QWidget *parent = nullptr);

signals:
    void accepted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void enter();

    QString m_programFolder;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_okButton = nullptr;
};
