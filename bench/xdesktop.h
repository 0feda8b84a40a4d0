#pragma once

// The X display as the benchmarks use it: real input through the XTEST extension, and the
// pixels on screen read back from the X server.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace XDesktop {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Area
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    Area inside(int dx, int dy, int w, int h) const { return {x + dx, y + dy, w, h}; }
};

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Processor time the process has used so far, in clock ticks.
inline long cpuTicks(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    long ticks = 0;
    // After the name: state is field 3, utime and stime are fields 14 and 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n >= 14)
            ticks += std::stol(field);
    }
    return ticks;
}

class Desktop
{
public:
    Desktop() : m_display(XOpenDisplay(nullptr))
    {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!m_display || !XTestQueryExtension(m_display, &event, &error, &major, &minor))
            throw Failure("no X display with the XTEST extension");
        m_root = DefaultRootWindow(m_display);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
    }
    ~Desktop() { XCloseDisplay(m_display); }
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    // What the area shows now, pixel by pixel.
    std::string picture(const Area &area)
    {
        XImage *image = XGetImage(m_display, m_root, area.x, area.y, unsigned(area.width),
                                  unsigned(area.height), AllPlanes, ZPixmap);
        if (!image)
            throw Failure("the X server gave no picture");
        std::string pixels(image->data, size_t(image->bytes_per_line) * size_t(image->height));
        XDestroyImage(image);
        return pixels;
    }

    // Moves the pointer to the middle of the area.
    void pointAt(const Area &area)
    {
        XTestFakeMotionEvent(m_display, -1, area.x + area.width / 2, area.y + area.height / 2,
                             CurrentTime);
        XFlush(m_display);
    }

    void click(const Area &area)
    {
        pointAt(area);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

    void key(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }

    void type(const char *text)
    {
        for (const char *c = text; *c; ++c) {
            const char name[2] = {*c, 0};
            key(XStringToKeysym(name));
        }
    }

    // Forgets the windows mapped so far, so that waitForWindow() sees only newer ones.
    void forgetMappedWindows() { XSync(m_display, True); }

    // The place on screen of the next window the process maps at least `minWidth` wide.
    Area waitForWindow(pid_t pid, int minWidth, Clock::duration timeout)
    {
        const auto until = Clock::now() + timeout;
        while (Clock::now() < until) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != MapNotify || windowPid(event.xmap.window) != pid)
                    continue;
                XWindowAttributes attributes;
                if (!XGetWindowAttributes(m_display, event.xmap.window, &attributes) ||
                    attributes.width < minWidth)
                    continue;
                int x = 0, y = 0;
                Window child = 0;
                XTranslateCoordinates(m_display, event.xmap.window, m_root, 0, 0, &x, &y, &child);
                return {x, y, attributes.width, attributes.height};
            }
            usleep(200);
        }
        throw Failure("no window appeared");
    }

    // Whether two pictures of one area differ in more than `tolerance` pixels.
    static bool differ(const std::string &a, const std::string &b, int tolerance)
    {
        if (tolerance == 0 || a.size() != b.size())
            return a != b;
        int differing = 0;
        for (size_t i = 0; i + 4 <= a.size(); i += 4) {
            if (a.compare(i, 4, b, i, 4) != 0 && ++differing > tolerance)
                return true;
        }
        return false;
    }

    // The time from `start` to the first picture of the area that then stayed the same for
    // `quiet` while the process used next to no processor time. Pictures that differ in no more
    // than `tolerance` pixels (a blinking caret) count as the same; `seen`, when given, gets
    // every picture that differs from the one before.
    Clock::duration settled(const Area &area, pid_t pid, Clock::time_point start,
                            Clock::duration quiet, const std::optional<std::string> &before,
                            int tolerance = 0,
                            const std::function<void(const std::string &)> &seen = {})
    {
        const auto until = start + 60s;
        std::string shown = picture(area);
        if (seen)
            seen(shown);
        Clock::time_point changedAt = Clock::now();
        Clock::time_point spellStart = changedAt;
        long spellTicks = cpuTicks(pid);
        while (Clock::now() < until) {
            // Asking often enough to time to a millisecond or two, seldom enough to leave the
            // processor to the program and the X server.
            usleep(1000);
            const Clock::time_point asked = Clock::now();
            std::string now = picture(area);
            if (differ(now, shown, tolerance)) {
                if (seen)
                    seen(now);
                shown = std::move(now);
                changedAt = spellStart = asked;
                spellTicks = cpuTicks(pid);
                continue;
            }
            if (asked - spellStart < quiet)
                continue;
            const long ticks = cpuTicks(pid);
            if (ticks - spellTicks <= 2) {
                if (before && !differ(shown, *before, tolerance))
                    throw Failure("the input changed nothing on screen");
                return changedAt - start;
            }
            spellStart = asked; // still busy: the picture may yet change
            spellTicks = ticks;
        }
        throw Failure("the screen did not settle within a minute");
    }

private:
    long windowPid(Window window)
    {
        static const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data && count == 1 && format == 32)
            pid = long(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display *m_display;
    Window m_root;
};

// A program started in a folder with the arguments given, and killed when this goes.
class Started
{
public:
    Started(const std::string &program, const std::string &folder,
            const std::vector<std::string> &arguments = {})
        : m_pid(fork())
    {
        if (m_pid != 0)
            return;
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        if (chdir(folder.c_str()) == 0)
            execv(program.c_str(), argv.data());
        _exit(127);
    }
    ~Started()
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    Started(const Started &) = delete;
    Started &operator=(const Started &) = delete;

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid;
};

} // namespace XDesktop
