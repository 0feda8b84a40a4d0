/*
 * Reads a line from standard input and can keep it from showing on a terminal meanwhile.
 * HiddenInput's constructor saves the terminal settings in a variable shared with its destructor
 * and the signal handler, and either of those puts them back if g_echoOff says the echo was turned
 * off. On input that is no terminal the constructor returns early and changes nothing.
 */
#include "passwordinput.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace PasswordInput {

namespace {

// The terminal as it was before echo went off, for the signal handler to put back.
termios g_savedTerminal{};
volatile sig_atomic_t g_echoOff = 0;

void restoreTerminalAndDie(int signal)
{
    if (g_echoOff)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

HiddenInput::HiddenInput()
{
    if (tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
        return;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        ::signal(signal, restoreTerminalAndDie);
    termios quiet = g_savedTerminal;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // Set before the echo goes off, so a signal landing between the two lines still restores the
    // terminal.
    g_echoOff = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
}

HiddenInput::~HiddenInput()
{
    if (!g_echoOff)
        return;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    g_echoOff = 0;
    std::cerr << '\n';
}

Line readLine(std::string &line, size_t limit)
{
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Line::Failed;
        if (n == 0)
            return line.empty() ? Line::Ended : Line::Read;
        if (c == '\n')
            break;
        // Tested before the append, so a line of exactly `limit` bytes still passes when its
        // newline follows.
        if (line.size() == limit)
            return Line::TooLong;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return Line::Read;
}

void wipe(std::string &s)
{
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

} // namespace PasswordInput
