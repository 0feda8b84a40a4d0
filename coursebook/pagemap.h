#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <span>

enum class MenuKind { Submenu, Page, Launch, Exit };

// One item of the course menu. Level 0 is the menu bar, 1 a submenu of the bar, 2 a chapter or
// video group; a submenu holds the rows of the next level that follow it.
struct MenuRow
{
    int level;
    MenuKind kind;
    const char *name;
    const char *caption;
    // The page path of a page item, the program path (without the platform's suffix) of a
    // launch item, nothing for a submenu or the exit.
    const char *target;
};

// The whole course menu in menu order: the page map and the items around it.
std::span<const MenuRow> courseMenu();

// A page item with the captions of the submenus it sits in, outermost first.
struct PageItem
{
    QString name;
    QString caption;
    QString path;
    QStringList place;
};

// The 122 page items in menu order.
QList<PageItem> pageItems();

// The page's address: the base folder's text and the page path, joined as they are.
QString pageAddress(const QString &baseFolder, const QString &pagePath);

// The address as a local file URL. The file system reads "//" as "/", but a URL would take
// the word after a leading "//" for a host, so repeated separators are read as one.
QUrl pageUrl(const QString &address);
