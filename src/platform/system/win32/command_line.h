#pragma once
// Command lines of the processes the program starts.
#include <string>
#include <string_view>

namespace platform::win32 {

// The argument in double quotes, its backslashes and quotes escaped so that
// CommandLineToArgvW (and the C runtime's parser) gives it back unchanged.
std::wstring quoteArgument(std::wstring_view argument);

// The program's command line with one argument: the program in quotes as
// its first word, then the quoted argument.
std::wstring commandLine(std::wstring_view program, std::wstring_view argument);

// The window that the shell's dialogs belong to (the main window); none
// before the user interface has one.
void setShellOwner(void* window);

} // namespace platform::win32
