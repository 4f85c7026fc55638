/*
 * Starts programs with pipes as their standard handles, and plays the child's part when the test
 * program is started again. FileHolder starts this same executable with --hold; there runChildJob
 * finds the option and holdFile opens the file, says ready and blocks on standard input. The
 * constructor waits for that word, and the destructor closes the pipe, which tells the child to
 * leave. run starts a given program and collects its output and exit code. Both close their copies
 * of the child's pipe ends after the start, since a read sees the end only when no write handle is
 * left.
 */
#include "child_process.h"

#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "platform/system/win32/command_line.h"
#include "platform/base/win32/wide.h"

namespace win32test {
namespace {

std::vector<std::wstring> arguments()
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> out(wide, wide + count);
    ::LocalFree(wide);
    return out;
}

// The result becomes the child's exit code. With 2 no "ready" is written, and the parent's read
// ends when the child's side of the pipe closes.
int holdFile(const std::wstring& path, const std::wstring& share)
{
    const DWORD mode = share == L"read" ? FILE_SHARE_READ
                     : share == L"all"  ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                        : 0;
    // OPEN_ALWAYS creates a missing file but keeps what an existing one holds, hence the move to
    // the end before the write.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, mode, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    ::SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    ::WriteFile(file, "x", 1, &written, nullptr);
    std::fputs("ready\n", stdout);
    // Output to a pipe is buffered: unflushed, the word would stay here while this process waits
    // for input and the parent waits for the word.
    std::fflush(stdout);
    char buffer[16];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    ::CloseHandle(file);
    return 0;
}

} // namespace

bool runChildJob()
{
    const std::vector<std::wstring> args = arguments();
    // Exits instead of returning, so that the child never goes on to run the tests.
    if (args.size() == 4 && args[1] == L"--hold")
        std::exit(holdFile(args[2], args[3]));
    wchar_t out[1024];
    if (::GetEnvironmentVariableW(L"KLIPPVY_ARGUMENTS_OUT", out, 1024) > 0) {
        const HANDLE file = ::CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // Starts at 1 to leave out the program's name; without arguments the file is created
        // empty.
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string line = platform::win32::narrow(args[i]) + "\n";
            DWORD written = 0;
            ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        }
        ::CloseHandle(file);
        std::exit(0);
    }
    return false;
}

std::wstring selfPath()
{
    std::vector<wchar_t> buffer(32768);
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::wstring(buffer.data(), n);
}

FileHolder::FileHolder(const std::string& path, const std::string& share)
{
    // Both pipes are made inheritable, then the parent's ends are taken out again. A child that
    // inherited input_ would hold a write end of its own standard input and never see it close.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr, readOut = nullptr;
    ::CreatePipe(&childIn, &input_, &inherit, 0);
    ::CreatePipe(&readOut, &childOut, &inherit, 0);
    ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(readOut, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring self = selfPath();
    std::wstring line = L"\"" + self + L"\" --hold " + platform::win32::quoteArgument(platform::win32::widen(path)) +
                        L" " + platform::win32::widen(share);
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                         &process)) {
        ::CloseHandle(process.hThread);
        process_ = process.hProcess;
    }
    ::CloseHandle(childIn);
    ::CloseHandle(childOut);
    char said[8] = {};
    DWORD got = 0;
    // Reads just the five letters, blocking until they come or the child ends. Without a child the
    // read is skipped.
    ready_ = process_ != nullptr && ::ReadFile(readOut, said, 5, &got, nullptr) && got == 5
             && std::string(said, 5) == "ready";
    ::CloseHandle(readOut);
}

// The pipe is closed before the wait, because the child ends only when its input does; waiting
// first would use up the ten seconds.
FileHolder::~FileHolder()
{
    ::CloseHandle(input_);
    if (process_ != nullptr) {
        ::WaitForSingleObject(process_, 10000);
        ::CloseHandle(process_);
    }
}

namespace {

std::string drain(HANDLE pipe)
{
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

} // namespace

ProgramRun run(const std::wstring& program, const std::wstring& arguments, const std::string& folder, HANDLE output)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    ::CreatePipe(&outRead, &outWrite, &inherit, 0);
    ::CreatePipe(&errRead, &errWrite, &inherit, 0);
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    // The child can use the caller's handle only if it is inheritable. result.out then stays
    // empty.
    if (output != nullptr)
        ::SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output != nullptr ? output : outWrite;
    startup.hStdError = errWrite;
    // The arguments are not quoted here, so the caller must quote those with spaces.
    std::wstring line = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    // If the start fails, this is returned as it is: status 99 and both texts empty.
    ProgramRun result;
    const bool started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          platform::win32::widen(folder).c_str(), &startup, &process);
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    if (started) {
        ::CloseHandle(process.hThread);
        result.out = drain(outRead);
        result.err = drain(errRead);
        ::WaitForSingleObject(process.hProcess, 60000);
        ::GetExitCodeProcess(process.hProcess, &result.status);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
    return result;
}

} // namespace win32test
