#pragma once
// Facts of the system the program runs on.
#include <string>

namespace platform {

// The system directory of the Windows installation, as the system gives it
// (no separator appended).
std::string systemDirectory();

// The directory holding the running executable, with a separator at the end.
std::string executableDirectory();
// Lets a test stand in another directory; empty restores the real one.
void setExecutableDirectoryForTesting(std::string directory);

// How many processors the process may run on (its affinity, and on Linux
// its control group's CPU quota); at least 1.
unsigned usableProcessors();

// How many files a batch checks at once unless told: one per usable
// processor, and under Wine at most four, since there every open and
// close of a file is a request to Wine's server, which serves one at a
// time, and more workers only wait on each other there.
unsigned defaultCheckWorkers();

// The decimal separator of the user's locale.
std::string decimalSeparator();

// Whether a file that can be read as one exists at the path: a regular file
// or a block device (a disc), or a link to one of them.
bool fileExists(const std::string& path);

// The regular file a Windows installation finds at the path: the path itself,
// or else a file in the same directory whose name differs only in the case of
// A to Z. Empty when there is none.
std::string findFileIgnoringCase(const std::string& path);

// The character that separates directories in a path.
char pathSeparator();

// The path with the system's separator only: on Windows, where / also
// separates, each / becomes \ (so the paths shown use one); on Linux it is
// the path as given.
std::string nativeSeparators(std::string path);

// Whether the process's standard error is a terminal.
bool standardErrorIsTerminal();

// Whether the process has a standard output, and a standard error, to
// write to: a window program that Explorer or cmd.exe starts on Windows
// has neither unless they are redirected.
bool hasStandardOutput();
bool hasStandardError();

// Writes text to standard output at once, after what the C library's
// standard output holds, with the line ends that stream writes; false when
// it could not be written (a full disc, a closed pipe).
bool writeStandardOutput(const std::string& text);

// Text written to standard error when the process is interrupted (Ctrl+C,
// SIGINT or SIGTERM) before it ends of the interruption, as it would
// without it: what erases a progress line. nullptr writes nothing. The text
// must stay valid until it is replaced.
void setTextOnInterrupt(const char* text);

// Makes argv the program's arguments in UTF-8 and the console, if any,
// show UTF-8 output. On Linux they are that already; on Windows main gets
// them in the ANSI code page, so they are taken again from the wide
// command line.
void useUtf8CommandLine(int& argc, char**& argv);

} // namespace platform
