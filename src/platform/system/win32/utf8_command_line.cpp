// The program's arguments from the wide command line, in UTF-8, and the
// console set to show UTF-8 output. A line without quotes after the
// program's name is split here, as the system's parser splits it; any
// other goes to that parser, whose library is loaded only then: loading it
// (and the user-interface library it needs) at the start costs a console
// program a good part of its start.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/system/system.h"
#include "platform/system/win32/command_line.h"
#include "platform/base/win32/wide.h"

namespace platform {
namespace win32 {

std::optional<std::vector<std::wstring>> plainArguments(std::wstring_view line)
{
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    if (line.empty() || blank(line.front()))
        return std::nullopt;
    std::vector<std::wstring> arguments;
    std::size_t i = 0;
    // The program's name ends at the next quote when it begins with one, at
    // the first blank otherwise.
    if (line.front() == L'"') {
        const std::size_t end = line.find(L'"', 1);
        if (end == std::wstring_view::npos)
            return std::nullopt;
        arguments.emplace_back(line.substr(1, end - 1));
        i = end + 1;
    } else {
        while (i < line.size() && !blank(line[i]))
            ++i;
        arguments.emplace_back(line.substr(0, i));
    }
    if (line.find(L'"', i) != std::wstring_view::npos)
        return std::nullopt;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i]))
            ++i;
        if (i > start)
            arguments.emplace_back(line.substr(start, i - start));
    }
    return arguments;
}

} // namespace win32

namespace {

std::optional<std::vector<std::wstring>> systemArguments(const wchar_t* line)
{
    const HMODULE shell = ::LoadLibraryW(L"shell32.dll");
    if (shell == nullptr)
        return std::nullopt;
    using Parser = LPWSTR*(WINAPI*)(LPCWSTR, int*);
    const auto parse = reinterpret_cast<Parser>(
        reinterpret_cast<void (*)()>(::GetProcAddress(shell, "CommandLineToArgvW")));
    int count = 0;
    wchar_t** wide = parse != nullptr ? parse(line, &count) : nullptr;
    if (wide == nullptr)
        return std::nullopt;
    std::vector<std::wstring> arguments(wide, wide + count);
    ::LocalFree(wide);
    return arguments;
}

} // namespace

void useUtf8CommandLine(int& argc, char**& argv)
{
    ::SetConsoleOutputCP(CP_UTF8);
    const wchar_t* line = ::GetCommandLineW();
    std::optional<std::vector<std::wstring>> wide = win32::plainArguments(line);
    if (!wide)
        wide = systemArguments(line);
    if (!wide)
        return;
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    texts.clear();
    for (const std::wstring& argument : *wide)
        texts.push_back(win32::narrow(argument));
    pointers.clear();
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(texts.size());
    argv = pointers.data();
}

} // namespace platform
