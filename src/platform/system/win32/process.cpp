// Starting programs and the desktop's browser.
// - A program is started directly by CreateProcessW at its full path (no
//   search, no shell), its argument quoted so that it arrives as one.
// - Web addresses are opened by the shell. The environment variable
//   KLIPPVY_URL_OPENER names a program to start with the address instead;
//   tests point it at one that records its argument.
#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "platform/system/shell.h"
#include "platform/base/shell_address.h"
#include "platform/system/win32/command_line.h"
#include "platform/base/win32/wide.h"

namespace platform {
namespace {

HWND g_owner = nullptr;

std::wstring environmentVariable(const wchar_t* name)
{
    std::vector<wchar_t> buffer(256);
    for (;;) {
        const DWORD n = ::GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(n);
    }
}

bool createProcess(const std::wstring& program, const std::wstring& argument)
{
    if (program.empty())
        return false;
    std::wstring line = win32::commandLine(program, argument);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process {};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

} // namespace

namespace win32 {

std::wstring quoteArgument(std::wstring_view argument)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped;
        // elsewhere they stand for themselves.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    // Those before the closing quote are doubled, so it closes.
    out.append(2 * backslashes, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring commandLine(std::wstring_view program, std::wstring_view argument)
{
    // The first word is taken up to the next quote, without escapes, and a
    // Windows path holds no quote.
    return L"\"" + std::wstring(program) + L"\" " + quoteArgument(argument);
}

void setShellOwner(void* window)
{
    g_owner = static_cast<HWND>(window);
}

} // namespace win32

bool startProgram(const std::string& programPath, const std::string& argument)
{
    return createProcess(win32::widen(programPath), win32::widen(argument));
}

bool openWebAddress(const std::string& address)
{
    const std::string url = browserAddress(address);
    if (url.empty())
        return false;
    const std::wstring opener = environmentVariable(L"KLIPPVY_URL_OPENER");
    if (!opener.empty())
        return createProcess(opener, win32::widen(url));
    static const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    (void)com;
    const HINSTANCE result =
        ::ShellExecuteW(g_owner, L"open", win32::widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace platform
