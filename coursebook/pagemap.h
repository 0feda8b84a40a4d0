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

// The scheme and host under which the shell's browser pane serves the course root: a page's
// address is the page path under them, so pages reach nothing outside the course.
inline constexpr char kCourseScheme[] = "course";
inline constexpr char kCourseHost[] = "course";

// The page's address in the browser pane, for a page path of the course menu. Repeated
// separators are read as one, and every character of the path stays in the path.
QUrl coursePageUrl(const QString &pagePath);
