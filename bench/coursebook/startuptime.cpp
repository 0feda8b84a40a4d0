// Starts programs in turn on the X display and measures, for each start, the time from fork to
// the first top-level window of that process showing its picture on the X server (its pixels
// read back and settled), and the process's peak resident memory when that picture was seen,
// its first paint included. Prints one line per program: name, median milliseconds, median peak kB.
#include "xdesktop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace XDesktop;

long peakKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

struct Sample
{
    double ms = -1;
    long peakKb = -1;
};

Sample measure(Desktop &screen, const std::string &program)
{
    screen.forgetMappedWindows();
    const auto start = Clock::now();
    const Started started(program, program.substr(0, program.find_last_of('/')));
    const Area window = screen.waitForWindow(started.pid(), 1, 20s);
    // The window is on screen once what it shows stays: its first paint may come after the map.
    // The peak is read as each new picture is seen, so that work the program does after its
    // window is whole (the course shell loads its web engine then) does not count.
    Sample sample;
    sample.peakKb = peakKilobytes(started.pid());
    sample.ms = milliseconds(
        screen.settled(window, started.pid(), start, 300ms, std::nullopt, 0,
                       [&](const std::string &) { sample.peakKb = peakKilobytes(started.pid()); }));
    return sample;
}

template <class T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int programs = argc - 2;
    std::vector<std::vector<double>> times(programs);
    std::vector<std::vector<long>> peaks(programs);
    try {
        Desktop screen;
        // Side by side: each round starts every program once, so drift hits all of them alike.
        for (int run = 0; run < runs; ++run) {
            for (int p = 0; p < programs; ++p) {
                const Sample sample = measure(screen, argv[p + 2]);
                times[p].push_back(sample.ms);
                peaks[p].push_back(sample.peakKb);
            }
        }
    } catch (const Failure &e) {
        std::fprintf(stderr, "startuptime: %s\n", e.what());
        return 1;
    }
    for (int p = 0; p < programs; ++p)
        std::printf("%s %.1f %ld\n", argv[p + 2], median(times[p]), median(peaks[p]));
    return 0;
}
