// recalcscreen: a grid full of formulas recalculated on the X display.
//
//   recalcscreen RUNS DRILL
//
// Copies the task program DRILL into a scratch folder beside a task description of one step,
// starts it, and fills the visible cells of its grid with real input events sent through the
// XTEST extension: A1 a number, every other cell a formula on the cell before it, row by row,
// so that all of them hang on A1. Then, RUNS times, a new number goes into A1, timed from the
// Enter key that ends the edit to the grid's pixels settled on the X server: every cell on
// screen changes. Prints "recalc MEDIAN SLOWEST" in milliseconds.
#include "xdesktop.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace XDesktop;
using namespace std::chrono_literals;

// The grid as the task window lays it out, and the cells of it that are on screen.
const Area kGrid{64, 96, 841, 428};
constexpr int kColumns = 13;
constexpr int kRows = 17;

Area cell(const Area &window, int column, int row)
{
    return window.inside(66 + 65 * column, 98 + 25 * row, 64, 24);
}

// "=b3-1": the formula on the cell given.
std::string formulaOn(int column, int row)
{
    std::string formula = "=";
    formula += char('a' + column);
    formula += std::to_string(row + 1);
    formula += "-1";
    return formula;
}

// Types with keys that need no Shift on any common layout.
void typeText(Desktop &screen, const std::string &text)
{
    for (const char c : text) {
        if (c == '=')
            screen.key(XK_equal);
        else if (c == '-')
            screen.key(XK_minus);
        else
            screen.key(XStringToKeysym(std::string(1, c).c_str()));
    }
}

const char kTask[] = "[task]\n"
                     "caption = Пересчёт\n"
                     "[step]\n"
                     "instruction = Лист формул.\n"
                     "end = yes\n";

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RUNS DRILL\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    char folderName[] = "/tmp/recalcscreen-XXXXXX";
    if (!mkdtemp(folderName))
        return 1;
    const std::filesystem::path folder(folderName);
    std::vector<double> times;
    try {
        std::filesystem::copy_file(argv[2], folder / "drill");
        std::ofstream(folder / "task.ini") << kTask;
        Desktop screen;
        screen.forgetMappedWindows();
        const Started program((folder / "drill").string(), folder.string());
        const pid_t pid = program.pid();
        const Area window = screen.waitForWindow(pid, 800, 30s);
        const Area grid = window.inside(kGrid.x, kGrid.y, kGrid.width, kGrid.height);
        (void)screen.settled(grid, pid, Clock::now(), 500ms, std::nullopt);

        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                screen.click(cell(window, column, row));
                if (row == 0 && column == 0)
                    typeText(screen, "1");
                else if (column == 0)
                    typeText(screen, formulaOn(kColumns - 1, row - 1));
                else
                    typeText(screen, formulaOn(column - 1, row));
                screen.key(XK_Return);
                usleep(20000);
            }
        }
        (void)screen.settled(grid, pid, Clock::now(), 500ms, std::nullopt);

        for (int run = 0; run < runs; ++run) {
            screen.click(cell(window, 0, 0));
            typeText(screen, std::to_string(2 + run % 2 * 5));
            (void)screen.settled(grid, pid, Clock::now(), 300ms, std::nullopt);
            const std::string before = screen.picture(grid);
            const auto pressed = Clock::now();
            screen.key(XK_Return);
            times.push_back(milliseconds(screen.settled(grid, pid, pressed, 300ms, before)));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "recalcscreen: %s\n", e.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    std::sort(times.begin(), times.end());
    std::printf("recalc %.1f %.1f\n", times[times.size() / 2], times.back());
    return 0;
}
