#pragma once

#include <QWidget>

class QLabel;

// The title window: the title picture, whose click, Enter or space bar opens the course. Closing
// this window ends the program, also while it is hidden.
class TitleWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TitleWindow(QWidget *parent = nullptr);

signals:
    // The picture was clicked or its key pressed: the course window is to come up before this one
    // goes.
    void courseRequested();
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void openCourse();

    QLabel *m_titlePicture = nullptr;
};
