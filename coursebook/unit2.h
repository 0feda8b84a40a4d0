#pragma once

#include <QWidget>

class QLabel;
class TForm1;

// The title window: the title picture, whose click opens the course. Closing this window ends
// the program, also while it is hidden.
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(TForm1 *form1);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void Image1Click();

    QLabel *Image1 = nullptr;
    TForm1 *m_form1;
};
