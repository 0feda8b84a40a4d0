#include "coursewindow.h"

#include "browserpane.h"
#include "browserpaneloader.h"
#include "launcher.h"
#include "menukeys.h"
#include "messagebox.h"
#include "pagemap.h"
#include "shelltexts.h"
#include "windowstyle.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedLayout>
#include <QTimer>

namespace {

constexpr QSize kClientSize(1015, 682);
const auto kBackgroundPicture = QStringLiteral(":/background.jpg");

// The background picture's file, which the browser pane shows until the first page.
QByteArray backgroundPicture()
{
    QFile file(kBackgroundPicture);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

CourseWindow::CourseWindow(const QString &courseRoot, QWidget *parent)
    : QMainWindow(parent), m_courseRoot(courseRoot)
{
    // The size waits for setVisible(), where the menu bar's height is known.
    WindowLook look;
    look.objectName = QStringLiteral("Form1");
    look.title = ShellTexts::kCourseTitle;
    look.captionButtons = false;
    setUpWindow(this, look);
}

void CourseWindow::setVisible(bool visible)
{
    if (visible)
        build();
    QMainWindow::setVisible(visible);
}

void CourseWindow::build()
{
    // Built on the way to the screen rather than when made: the menu, its fonts and the
    // background picture would otherwise hold up the title window at start-up.
    if (m_built)
        return;
    m_built = true;
    createControls();
    createMenu();
    resize(kClientSize.width(),
           kClientSize.height() + menuBar()->heightForWidth(kClientSize.width()));
    centerOnScreen(this);
}

void CourseWindow::prepare()
{
    build();
    if (!m_browserView)
        createBrowserView(nullptr);
}

void CourseWindow::createControls()
{
    auto *client = new QWidget(this);
    m_clientArea = new QStackedLayout(client);
    m_clientArea->setStackingMode(QStackedLayout::StackOne);

    auto *background = new QLabel(client);
    background->setObjectName(QStringLiteral("Image1"));
    background->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    background->setPixmap(QPixmap(kBackgroundPicture));
    // The picture is drawn at its natural size and cut off where the window is smaller; it
    // never holds the window at its own size.
    background->setMinimumSize(1, 1);
    background->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_clientArea->addWidget(background);

    setCentralWidget(client);
}

void CourseWindow::createMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    new MenuKeys(bar); // F10 and Alt alone reach the menu
    // The submenu open at each level while the rows are read in menu order.
    QList<QWidget *> open{bar};
    for (const MenuRow &row : courseMenu()) {
        open.resize(row.level + 1);
        const QString caption = QString::fromUtf8(row.caption);
        QAction *action = nullptr;
        if (row.kind == MenuKind::Submenu) {
            auto *menu = new QMenu(caption, open.last());
            menu->setObjectName(QString::fromUtf8(row.name));
            action = menu->menuAction();
            open.append(menu);
        } else {
            action = new QAction(caption, open.last());
            connect(action, &QAction::triggered, this, [this, &row] { followMenuItem(row); });
        }
        action->setObjectName(QString::fromUtf8(row.name));
        open[row.level]->addAction(action);
    }
}

void CourseWindow::followMenuItem(const MenuRow &row)
{
    switch (row.kind) {
    case MenuKind::Page:
        openPage(QString::fromUtf8(row.target));
        break;
    case MenuKind::Launch:
        startProgram(QString::fromUtf8(row.target));
        break;
    case MenuKind::Exit:
        exitCourse();
        break;
    case MenuKind::Submenu:
        break;
    }
}

void CourseWindow::openPage(const QString &pagePath)
{
    QString error;
    if (!m_browserView && !createBrowserView(&error)) {
        showError(this, error);
        return;
    }
    // The picture stays on top until the pane shows it, or else until the first page is on the
    // pane, drawn underneath: the student never sees an empty pane.
    std::function<void()> shown;
    if (m_clientArea->currentWidget() != m_browserView)
        shown = [this] { raiseBrowserPane(); };
    m_browserPane->load(m_browserView, coursePageUrl(pagePath), std::move(shown));
}

BrowserPane *CourseWindow::browserPane(QString *error)
{
    if (!m_browserPane) {
        m_browserPane = loadBrowserPane(error);
        if (m_browserPane)
            m_browserPane->serveCourse(m_courseRoot);
    }
    return m_browserPane;
}

bool CourseWindow::createBrowserView(QString *error)
{
    if (!browserPane(error))
        return false;
    // Behind the background picture until it shows the same picture itself: then on top, and
    // the first page comes in place of the picture as every later page comes in place of the
    // one before.
    m_browserView = m_browserPane->createView(centralWidget(), backgroundPicture(),
                                              palette().color(QPalette::Window),
                                              [this] { raiseBrowserPane(); });
    m_browserView->setObjectName(QStringLiteral("WebBrowser1"));
    m_clientArea->addWidget(m_browserView);
    // Shown from the start under the picture, so that the window is made for the pane's way
    // of drawing from its first show, and is not made again when the first page comes.
    m_clientArea->setStackingMode(QStackedLayout::StackAll);
    m_browserView->lower();
    return true;
}

void CourseWindow::raiseBrowserPane()
{
    m_clientArea->setCurrentWidget(m_browserView);
    m_browserView->raise();
}

void CourseWindow::startProgram(const QString &programPath)
{
    QString error;
    if (!launchProgram(QDir(m_courseRoot).filePath(programFile(programPath)), m_courseRoot, &error))
        showError(this, error);
}

void CourseWindow::exitCourse()
{
    // Closing this window closes the title window too, and that ends the program.
    close();
}

void CourseWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    emit closed();
}
