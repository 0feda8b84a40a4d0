#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm1;
class TForm2;

// The access window: the role choice, the administrator password, and the program's main window.
class TForm3 : public QWidget
{
    Q_OBJECT
public:
    // The program folder holds the question bank and the settings file.
    explicit TForm3(const QString &programFolder, QWidget *parent = nullptr);

    // The testing window and the question editor window, created after this one.
    void setWindows(TForm2 *form2, TForm1 *form1);

signals:
    // The main window was closed: the program ends.
    void closed();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void FormActivate();
    void ComboBox1Change(const QString &text);
    void Button2Click();

    QString m_programFolder;
    TForm2 *m_form2 = nullptr;
    TForm1 *m_form1 = nullptr;

    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label1 = nullptr;
};

// The folder of the running executable, ending in the separator, wherever it was started from.
QString programFolder();
