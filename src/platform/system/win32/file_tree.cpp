// The files beneath a folder and lists of names, over the Win32 calls, with
// names in UTF-16 across the boundary.
#include <windows.h>

#include <algorithm>

#include "platform/system/file_tree.h"
#include "platform/system/system.h"
#include "platform/base/win32/system_error.h"
#include "platform/base/win32/wide.h"

namespace platform {
namespace {

using ErrorSink = std::function<void(const std::string&, const std::string&)>;

// Appends the files depth first to the one list that all levels share. A folder that cannot be
// listed is reported to onError and the walk goes on with its siblings.
void walk(const std::string& folder, std::vector<std::string>& files, const ErrorSink& onError)
{
    const std::string named = nativeSeparators(folder);
    // "C:\" stays as it is and "C:\data" becomes "C:\data\", so the names joined below never get a
    // doubled separator.
    const std::string prefix = named.ends_with('\\') ? named : named + "\\";
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(win32::widen(prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        onError(folder, win32::reason(::GetLastError()));
        return;
    }
    struct Entry {
        std::string name;
        DWORD attributes;
    };
    // Gathered in full before going deeper, so the search handle is closed by then and only one is
    // open however deep the folders go.
    std::vector<Entry> entries;
    do {
        const std::string name = win32::narrow(found.cFileName);
        // Following these two would make the recursion endless.
        if (name != "." && name != "..")
            entries.push_back({name, found.dwFileAttributes});
    } while (::FindNextFileW(search, &found));
    // Taken before FindClose, which may replace it.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    // FindNextFileW returns false both at the end and on a failure; only the error tells them
    // apart. After a failure the entries already found are still walked.
    if (error != ERROR_NO_MORE_FILES)
        onError(folder, win32::reason(error));

    // Sorted by bytes, so the order does not depend on the file system: "B" comes before "a".
    // Files and folders are sorted together.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (const Entry& e : entries) {
        const std::string path = prefix + e.name;
        // A linked folder is not entered, since it may lead back to one above it and the walk
        // would not end. A link to a file is still listed.
        const bool link = (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if ((e.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (!link)
                walk(path, files, onError);
        } else if ((e.attributes & FILE_ATTRIBUTE_DEVICE) == 0) {
            files.push_back(path);
        }
    }
}

} // namespace

bool isDirectory(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(win32::widen(path).c_str());
    // The invalid value has every bit set, the directory bit too, so it must be ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> filesBeneath(const std::string& folder, const ErrorSink& onError)
{
    std::vector<std::string> files;
    // The link test applies to entries only: a folder that is itself a link is entered when named
    // here.
    walk(folder, files, onError);
    return files;
}

std::string readNameList(const std::string& path)
{
    const bool standardInput = path == "-";
    HANDLE handle = standardInput ? ::GetStdHandle(STD_INPUT_HANDLE)
                                  : ::CreateFileW(win32::widen(path).c_str(), GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW fails with INVALID_HANDLE_VALUE, while GetStdHandle gives null when the process
    // has no standard input.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        win32::fail("Kan inte öppna filen", standardInput ? std::string("standard input") : path, ::GetLastError());
    std::string text;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
            const DWORD error = ::GetLastError();
            // A pipe whose writer has closed its end reports an error instead of zero bytes; here
            // that is the normal end of the input.
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
                break;
            if (!standardInput)
                ::CloseHandle(handle);
            win32::fail("Kan inte läsa filen", standardInput ? std::string("standard input") : path, error);
        }
        if (got == 0)
            break;
        text.append(buffer, got);
    }
    // The standard input handle belongs to the whole process, so it stays open.
    if (!standardInput)
        ::CloseHandle(handle);
    return text;
}

} // namespace platform
