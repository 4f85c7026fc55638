// The program's arguments from the wide command line, in UTF-8, and the
// console set to show UTF-8 output.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/system/system.h"
#include "platform/base/win32/wide.h"

namespace platform {

void useUtf8CommandLine(int& argc, char**& argv)
{
    ::SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return;
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    texts.clear();
    for (int i = 0; i < count; ++i)
        texts.push_back(win32::narrow(wide[i]));
    ::LocalFree(wide);
    pointers.clear();
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
}

} // namespace platform
