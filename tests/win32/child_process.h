#pragma once
// The test program run again as a child process with a job of its own:
// holding a file open while a test reads it, or writing down the arguments
// it was started with. main() hands such a start to runChildJob.
#include <windows.h>

#include <string>

namespace win32test {

// Runs the job when the command line asks for one; returns false otherwise.
// "--hold PATH SHARE": opens PATH for writing with the sharing SHARE (none,
// read, all), appends a byte, says "ready" on standard output and keeps the
// file open until standard input closes. With KLIPPVY_ARGUMENTS_OUT set in
// the environment: writes the arguments, one per line in UTF-8, to that file.
bool runChildJob();

// A child that holds a file open, ended when the object goes.
class FileHolder {
public:
    FileHolder(const std::string& path, const std::string& share);
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    bool ready() const { return ready_; }

private:
    HANDLE process_ = nullptr;
    HANDLE input_ = nullptr;
    bool ready_ = false;
};

// The test program's own path.
std::wstring selfPath();

// What a program wrote and how it ended.
struct ProgramRun {
    DWORD status = 99;
    std::string out;
    std::string err;
};

// Runs the program with the command line's arguments as written after its
// name, in the folder, and takes what it writes; with an output handle, its
// standard output goes there instead.
ProgramRun run(const std::wstring& program, const std::wstring& arguments, const std::string& folder,
               HANDLE output = nullptr);

} // namespace win32test
