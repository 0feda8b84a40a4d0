#pragma once

#include <QMainWindow>

class BrowserPane;
class QStackedLayout;
struct MenuRow;

// The course shell's main window: the course menu over a background picture, and the browser
// pane that shows the course pages once the first of them is chosen.
class CourseWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit CourseWindow(QWidget *parent = nullptr);

    // The folder the course pages are looked up in: the current directory when this window was
    // made.
    QString baseFolder() const { return m_baseFolder; }

    void setVisible(bool visible) override;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void createMenu();
    void followMenuItem(const MenuRow &row);
    void openPage(const QString &pagePath);
    void startProgram(const QString &programPath);
    void exitCourse();
    bool showBrowserPane();

    QWidget *m_browserView = nullptr;
    QStackedLayout *m_clientArea = nullptr;
    BrowserPane *m_browserPane = nullptr;
    // Taken once: a later change of the current directory moves no page.
    const QString m_baseFolder;
    bool m_built = false;
};
