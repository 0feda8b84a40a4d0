#pragma once

#include <string>

// A password read from standard input by the teacher's command-line tools: hidden while typed on
// a terminal, one line at a time and never more than asked for, wiped once used.
namespace PasswordInput {

// Echo off on a terminal while the password is typed, whatever ends the program meanwhile.
class HiddenInput
{
public:
    HiddenInput();
    ~HiddenInput();
    HiddenInput(const HiddenInput &) = delete;
    HiddenInput &operator=(const HiddenInput &) = delete;
};

enum class Line { Read, Ended, TooLong, Failed };

// Reads one line, without its end, and never more than `limit` bytes of it.
Line readLine(std::string &line, size_t limit);

void wipe(std::string &s);

} // namespace PasswordInput
