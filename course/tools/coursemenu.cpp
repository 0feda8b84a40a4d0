// Prints the course menu, one row a line, so that scripts that build from the menu (the learning
// platform's package) read it from the table the shell itself is built from:
//   level <TAB> kind <TAB> name <TAB> caption <TAB> target
// kind is submenu, page, launch or exit; target is empty where the row has none.

#include "pagemap.h"

#include <cstdio>

namespace {

const char *kindName(MenuKind kind)
{
    switch (kind) {
    case MenuKind::Submenu:
        return "submenu";
    case MenuKind::Page:
        return "page";
    case MenuKind::Launch:
        return "launch";
    case MenuKind::Exit:
        return "exit";
    }
    return "?";
}

} // namespace

int main()
{
    for (const MenuRow &row : courseMenu())
        std::printf("%d\t%s\t%s\t%s\t%s\n", row.level, kindName(row.kind), row.name, row.caption,
                    row.target ? row.target : "");
    return std::fflush(stdout) == 0 ? 0 : 1;
}
