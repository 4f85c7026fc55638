// Facts of the Windows system: its system directory, the executable's
// directory, the user's decimal separator, file existence and the console.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/system.h"
#include "platform/base/win32/wide.h"

namespace platform {
namespace {

std::string& exeDirOverride()
{
    static std::string dir;
    return dir;
}

} // namespace

std::string systemDirectory()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const UINT n = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return win32::narrow(std::wstring_view(buffer.data(), n));
        buffer.resize(n + 1);
    }
}

std::string executableDirectory()
{
    if (!exeDirOverride().empty())
        return exeDirOverride();
    // The module's path may be longer than MAX_PATH: grow until it fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD n = 0;
    for (;;) {
        n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return ".\\";
        if (n < buffer.size())
            break;
        if (buffer.size() >= 32768)
            return ".\\";
        buffer.resize(buffer.size() * 2);
    }
    const std::string path = win32::narrow(std::wstring_view(buffer.data(), n));
    const auto separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".\\") : path.substr(0, separator + 1);
}

void setExecutableDirectoryForTesting(std::string directory)
{
    if (!directory.empty() && directory.back() != '\\' && directory.back() != '/')
        directory.push_back('\\');
    exeDirOverride() = std::move(directory);
}

std::string decimalSeparator()
{
    wchar_t buffer[8] = {};
    const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
    if (n <= 1)
        return ".";
    return win32::narrow(std::wstring_view(buffer, static_cast<std::size_t>(n - 1)));
}

bool fileExists(const std::string& path)
{
    if (path.empty())
        return false;
    const DWORD attributes = ::GetFileAttributesW(win32::widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Windows finds files without regard to case by itself.
std::string findFileIgnoringCase(const std::string& path)
{
    return fileExists(path) ? path : std::string();
}

std::string nativeSeparators(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

char pathSeparator()
{
    return '\\';
}

// A console, with the escape sequences that the progress line uses turned
// on; a console that cannot show them counts as none.
bool standardErrorIsTerminal()
{
    const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
        return false;
    constexpr DWORD kVirtualTerminal = 0x0004;  // ENABLE_VIRTUAL_TERMINAL_PROCESSING
    return (mode & kVirtualTerminal) != 0 || ::SetConsoleMode(handle, mode | kVirtualTerminal);
}

namespace {

bool hasStandardHandle(DWORD which)
{
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

bool hasStandardOutput()
{
    return hasStandardHandle(STD_OUTPUT_HANDLE);
}

bool hasStandardError()
{
    return hasStandardHandle(STD_ERROR_HANDLE);
}

// A console gets the text through the C runtime, which turns it into the
// console's characters. Anything else (a file, a pipe, a device) gets the
// bytes directly, its line ends as the C runtime's text mode writes them:
// the runtime asks at every write whether the handle is a console, and
// under Wine each asking is a round to its server.
bool writeStandardOutput(const std::string& text)
{
    static const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    static const bool console = [] {
        DWORD mode = 0;
        return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
    }();
    if (console || handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (std::fflush(stdout) != 0)
        return false;
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            bytes.push_back('\r');
        bytes.push_back(c);
    }
    for (std::size_t at = 0; at < bytes.size();) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data() + at, ask, &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return true;
}

namespace {

std::atomic<const char*> g_interruptText{nullptr};

// Runs on a thread of its own; FALSE lets the system's handler end the
// process as it would without this one.
BOOL WINAPI onConsoleInterrupt(DWORD)
{
    if (const char* text = g_interruptText.load()) {
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    }
    return FALSE;
}

} // namespace

void setTextOnInterrupt(const char* text)
{
    static const bool installed = ::SetConsoleCtrlHandler(onConsoleInterrupt, TRUE) != 0;
    (void)installed;
    g_interruptText.store(text);
}

} // namespace platform
