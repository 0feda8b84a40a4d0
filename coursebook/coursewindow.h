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
    // The course root holds the pages and the programs of the course menu.
    explicit CourseWindow(const QString &courseRoot, QWidget *parent = nullptr);

    QString courseRoot() const { return m_courseRoot; }

    void setVisible(bool visible) override;
    // Makes the controls and the browser pane, hidden behind the background picture: the
    // window then comes up able to hold the pane (no new surface, no black frame), and the
    // first page needs only loading. Loading the web engine takes a good part of a second; the
    // shell does it while the title picture is on screen.
    void prepare();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void createControls();
    bool createBrowserView(QString *error);
    void createMenu();
    void followMenuItem(const MenuRow &row);
    void openPage(const QString &pagePath);
    void startProgram(const QString &programPath);
    void exitCourse();
    void raiseBrowserPane();
    BrowserPane *browserPane(QString *error);

    QWidget *m_browserView = nullptr;
    QStackedLayout *m_clientArea = nullptr;
    BrowserPane *m_browserPane = nullptr;
    const QString m_courseRoot;
    bool m_built = false;
};
