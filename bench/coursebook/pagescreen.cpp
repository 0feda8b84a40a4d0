// pagescreen: the course shell's pages as the student meets them, on the X display.
//
//   pagescreen RUNS BAREVIEW COURSEROOT
//
// Measures, with real input sent through the XTEST extension and pixels read back from the X
// server, side by side in each round, two pages: the glossary, then the introduction.
//   - The yardstick: a bare web view already on screen (BAREVIEW) that has loaded another page
//     file at start, so that its page process is up; it loads the glossary's page file at the
//     Return key, then the introduction's at the next. Each from the key to the page's pixels
//     settled.
//   - The shell: COURSEROOT/coursebook started in the course root, the title picture clicked,
//     the glossary item of the menu bar clicked (found where the bar lights up when F10 and the
//     arrows reach it), then the introduction, the first item of the first menu, chosen with
//     F10, Down and Return. Each from the click or the Return key to the page's pixels settled.
//     Every picture of the client area on the way is looked at: a black one (half its pixels
//     black, as when the window's surface is made again) or a blank one (one colour all over)
//     is counted.
// Prints "bare FIRST SECOND" and "coursebook FIRST SECOND BLACK BLANK" (medians in
// milliseconds; frame counts over all rounds).
#include "xdesktop.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace XDesktop;
using namespace std::chrono_literals;

// A caret may blink in a page's search box.
constexpr int kTolerance = 200;

bool isBlack(const std::string &pixels)
{
    size_t black = 0;
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
        black += pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] == 0;
    return black * 2 >= pixels.size() / 4;
}

bool isBlank(const std::string &pixels)
{
    if (pixels.size() < 4)
        return true;
    const std::string first = pixels.substr(pixels.size() / 2 / 4 * 4, 4);
    size_t same = 0;
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
        same += pixels.compare(i, 3, first, 0, 3) == 0;
    return same * 1000 >= pixels.size() / 4 * 995;
}

// The columns where two pictures of one area differ, as an area of the same height.
Area changedColumns(const Area &area, const std::string &a, const std::string &b)
{
    const size_t line = a.size() / size_t(area.height);
    int left = area.width, right = -1;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const size_t at = size_t(y) * line + size_t(x) * 4;
            if (a.compare(at, 3, b, at, 3) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (right < 0)
        throw Failure("the menu bar did not light up");
    return area.inside(left, 0, right - left + 1, area.height);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same measure, its failure named after the step it failed in.
template <typename Measure> double step(const char *what, Measure measure)
{
    try {
        return measure();
    } catch (const Failure &e) {
        throw Failure(std::string(what) + ": " + e.what());
    }
}

struct Pages
{
    std::vector<double> first, second;
};

void bareView(Desktop &screen, const std::string &bareview, const std::string &root, Pages &times)
{
    screen.forgetMappedWindows();
    const Started program(
        bareview, ".",
        {root + "/teoria/1/1.1.html", root + "/teoria/slov.html", root + "/teoria/1/0.html"});
    const pid_t pid = program.pid();
    const Area window = screen.waitForWindow(pid, 1000, 30s);
    (void)screen.settled(window, pid, Clock::now(), 1s, std::nullopt);
    for (std::vector<double> *page : {&times.first, &times.second}) {
        const std::string before = screen.picture(window);
        const auto pressed = Clock::now();
        screen.key(XK_Return);
        page->push_back(step("bare view", [&] {
            return milliseconds(screen.settled(window, pid, pressed, 1s, before, kTolerance));
        }));
    }
}

void shell(Desktop &screen, const std::string &root, Pages &times, int &black, int &blank)
{
    screen.forgetMappedWindows();
    const Started program(root + "/coursebook", root);
    const pid_t pid = program.pid();
    const Area title = screen.waitForWindow(pid, 500, 30s);
    // The title picture up, and the course window made ready behind it.
    (void)screen.settled(title, pid, Clock::now(), 1500ms, std::nullopt);
    screen.forgetMappedWindows();
    screen.click(title);
    const Area window = screen.waitForWindow(pid, 1000, 30s);
    (void)screen.settled(window, pid, Clock::now(), 1s, std::nullopt);
    // The glossary, the sixth item of the bar, lit by the keyboard and then left again.
    const Area bar = window.inside(0, 0, window.width, 20);
    const std::string unlit = screen.picture(bar);
    screen.key(XK_F10);
    for (int i = 0; i < 5; ++i) {
        usleep(100000);
        screen.key(XK_Right);
    }
    (void)screen.settled(window, pid, Clock::now(), 500ms, std::nullopt);
    const Area item = changedColumns(bar, unlit, screen.picture(bar));
    screen.key(XK_Escape);
    screen.pointAt(item);
    (void)screen.settled(window, pid, Clock::now(), 500ms, std::nullopt);
    // Below the menu bar.
    const Area client = window.inside(0, 30, window.width, window.height - 30);
    const auto look = [&](const std::string &pixels) {
        black += isBlack(pixels);
        blank += isBlank(pixels);
    };
    std::string before = screen.picture(client);
    auto pressed = Clock::now();
    screen.click(item);
    times.first.push_back(step("the shell's first page", [&] {
        return milliseconds(screen.settled(client, pid, pressed, 1s, before, kTolerance, look));
    }));

    // The introduction: the first menu opened from the keyboard, its first item chosen. The
    // pointer leaves the bar first, where it would keep the glossary's item lit for F10.
    screen.pointAt(Area{0, 0, 1, 1});
    (void)screen.settled(window, pid, Clock::now(), 500ms, std::nullopt);
    screen.key(XK_F10);
    usleep(100000);
    screen.key(XK_Down);
    (void)screen.settled(window, pid, Clock::now(), 500ms, std::nullopt);
    before = screen.picture(client);
    pressed = Clock::now();
    screen.key(XK_Return);
    times.second.push_back(step("the shell's second page", [&] {
        return milliseconds(screen.settled(client, pid, pressed, 1s, before, kTolerance, look));
    }));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RUNS BAREVIEW COURSEROOT\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string bareview = argv[2];
    const std::string root = argv[3];
    Pages bare, course;
    int black = 0, blank = 0;
    try {
        Desktop screen;
        for (int run = 0; run < runs; ++run) {
            bareView(screen, bareview, root, bare);
            shell(screen, root, course, black, blank);
        }
    } catch (const Failure &e) {
        std::fprintf(stderr, "pagescreen: %s\n", e.what());
        return 1;
    }
    std::printf("bare %.1f %.1f\ncoursebook %.1f %.1f %d %d\n", median(bare.first),
                median(bare.second), median(course.first), median(course.second), black, blank);
    return 0;
}
