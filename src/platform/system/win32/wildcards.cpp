// Patterns of a command line, expanded as Windows programs expand them: in
// the last part of the name only, over the folder's entries read with
// FindFirstFileW and matched here against their long names (the system's
// own matching also tries the short 8.3 names, so "*.mpe" would find
// "film.mpeg"). Upper case as CharUpperBuffW makes it, through the locale
// functions of the base library, so that the checker needs no
// user-interface library.
#include <windows.h>

#include <algorithm>

#include "platform/base/win32/wide.h"
#include "platform/system/system.h"
#include "platform/system/wildcards.h"

namespace platform {
namespace {

std::wstring upper(std::wstring text)
{
    if (!text.empty())
        ::LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()), text.data(),
                       static_cast<int>(text.size()));
    return text;
}

// * is any run of characters, ? one character; both texts upper case.
bool matches(std::wstring_view pattern, std::wstring_view text)
{
    std::size_t p = 0, t = 0, star = std::wstring_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = t;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

struct Match {
    std::wstring name;
    std::wstring key;
};

std::vector<std::string> matching(const std::string& folder, const std::string& pattern, bool withFolders)
{
    std::wstring wanted = upper(win32::widen(pattern));
    if (wanted == L"*.*")
        wanted = L"*";
    std::vector<Match> found;
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW(win32::widen(folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    do {
        const std::wstring name = entry.cFileName;
        const DWORD attributes = entry.dwFileAttributes;
        if (name == L"." || name == L"..")
            continue;
        if ((attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
            continue;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !withFolders)
            continue;
        std::wstring key = upper(name);
        if (matches(wanted, key))
            found.push_back({name, std::move(key)});
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    std::sort(found.begin(), found.end(), [](const Match& a, const Match& b) {
        return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
    std::vector<std::string> names;
    for (const Match& m : found)
        names.push_back(folder + win32::narrow(m.name));
    return names;
}

bool existsAsWritten(const std::string& name)
{
    return ::GetFileAttributesW(win32::widen(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

ExpandedNames expandWildcards(const std::vector<std::string>& names, bool withFolders)
{
    ExpandedNames out;
    for (const std::string& given : names) {
        const std::string name = nativeSeparators(given);
        std::size_t cut = name.find_last_of('\\');
        if (cut == std::string::npos && name.size() >= 2 && name[1] == ':')
            cut = 1;   // C:*.avi, in the drive's current folder
        const std::string folder = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
        const std::string pattern = name.substr(folder.size());
        if (pattern.find_first_of("*?") == std::string::npos || existsAsWritten(name)) {
            out.names.push_back(name);
            continue;
        }
        std::vector<std::string> found = matching(folder, pattern, withFolders);
        if (found.empty())
            out.unmatched.push_back(given);
        out.names.insert(out.names.end(), found.begin(), found.end());
    }
    return out;
}

} // namespace platform
