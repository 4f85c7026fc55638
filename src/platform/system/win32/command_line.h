#pragma once
// Command lines of the processes the program starts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win32 {

// The argument in double quotes, its backslashes and quotes escaped so that
// CommandLineToArgvW (and the C runtime's parser) gives it back unchanged.
std::wstring quoteArgument(std::wstring_view argument);

// The program's command line with one argument: the program in quotes as
// its first word, then the quoted argument.
std::wstring commandLine(std::wstring_view program, std::wstring_view argument);

// The arguments of a command line split as CommandLineToArgvW splits it,
// where that is plain: a program's name, in quotes or not, then blanks and
// words without quotes. None for any other line (empty, beginning with a
// blank, quotes after the name), which needs the system's rules.
std::optional<std::vector<std::wstring>> plainArguments(std::wstring_view line);

// The window that the shell's dialogs belong to (the main window); none
// before the user interface has one.
void setShellOwner(void* window);

} // namespace platform::win32
