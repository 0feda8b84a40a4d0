#include "unit1.h"

#include "browserpane.h"
#include "browserpaneloader.h"
#include "launcher.h"
#include "messagebox.h"
#include "pagemap.h"
#include "windowstyle.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedLayout>
#include <QTimer>

namespace {

constexpr QSize kClientSize(1015, 682);
constexpr std::chrono::milliseconds kEnginePreloadDelay(300);

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent), m_baseFolder(QDir::currentPath())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Электронный табличный процессор MS Excel"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void TForm1::setVisible(bool visible)
{
    // Built on the way to the screen rather than when made: the menu, its fonts and the
    // background picture would otherwise hold up the title window at start-up.
    if (visible && !m_built) {
        m_built = true;
        createControls();
        createMenu();
        resize(kClientSize.width(),
               kClientSize.height() + menuBar()->heightForWidth(kClientSize.width()));
        centerOnScreen(this);
        // The web engine takes a good part of a second to load. Loading it once the main window
        // is up, long before a student can reach a page item, spares the first page that wait.
        QTimer::singleShot(kEnginePreloadDelay, this, [] { loadBrowserPane(nullptr); });
    }
    QMainWindow::setVisible(visible);
}

void TForm1::createControls()
{
    auto *client = new QWidget(this);
    m_clientArea = new QStackedLayout(client);
    m_clientArea->setStackingMode(QStackedLayout::StackOne);

    Image1 = new QLabel(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap(QStringLiteral(":/background.jpg")));
    // The picture is drawn at its natural size and cut off where the window is smaller; it
    // never holds the window at its own size.
    Image1->setMinimumSize(1, 1);
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_clientArea->addWidget(Image1);

    setCentralWidget(client);
}

void TForm1::createMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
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
            connect(action, &QAction::triggered, this, [this, &row] { itemClick(row); });
        }
        action->setObjectName(QString::fromUtf8(row.name));
        open[row.level]->addAction(action);
    }
}

void TForm1::itemClick(const MenuRow &row)
{
    switch (row.kind) {
    case MenuKind::Page:
        pageItemClick(QString::fromUtf8(row.target));
        break;
    case MenuKind::Launch:
        launchItemClick(QString::fromUtf8(row.target));
        break;
    case MenuKind::Exit:
        N90Click();
        break;
    case MenuKind::Submenu:
        break;
    }
}

void TForm1::pageItemClick(const QString &pagePath)
{
    if (!showBrowserPane())
        return;
    m_browserPane->load(WebBrowser1, pageUrl(pageAddress(m_baseFolder, pagePath)));
}

bool TForm1::showBrowserPane()
{
    if (WebBrowser1)
        return true;
    QString error;
    m_browserPane = loadBrowserPane(&error);
    if (!m_browserPane) {
        showError(this, error);
        return false;
    }
    WebBrowser1 = m_browserPane->createView(centralWidget());
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    m_clientArea->addWidget(WebBrowser1);
    m_clientArea->setCurrentWidget(WebBrowser1);
    return true;
}

void TForm1::launchItemClick(const QString &programPath)
{
    // A program that is missing or cannot start is passed over in silence.
    launchProgram(programPath);
}

void TForm1::N90Click()
{
    // Closing this window closes the title window too, and that ends the program.
    close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    emit closed();
}
