// The names a user gives, each folder for the files beneath it, through the
// one folder walk of the system services.
#include "platform/system/folder_files.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/system/file_tree.h"
#include "platform/system/system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Paths hold UTF-8; on Windows the path type wants them said so.
fs::path toPath(const std::string& text)
{
#ifdef _WIN32
    return fs::path(std::u8string(text.begin(), text.end()));
#else
    return fs::path(text);
#endif
}

std::string fromPath(const fs::path& path)
{
#ifdef _WIN32
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
#else
    return path.native();
#endif
}

// The full path, with the system's separators. A name that the path type
// cannot take (a lone surrogate of a Windows name) is kept as it is.
std::string absolute(const std::string& name)
{
    try {
        std::error_code ec;
        const fs::path path = fs::absolute(toPath(name), ec);
        return nativeSeparators(ec ? name : fromPath(path));
    } catch (const std::exception&) {
        return nativeSeparators(name);
    }
}

} // namespace

std::vector<std::string> filesForNames(const std::vector<std::string>& names, std::vector<std::string>* unread)
{
    std::vector<std::string> out;
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        const std::string path = absolute(name);
        if (!isDirectory(path)) {
            out.push_back(path);
            continue;
        }
        // A folder that cannot be read gives what could be read of it.
        const auto onError = [unread](const std::string& where, const std::string& reason) {
            if (unread)
                unread->push_back("Kan inte läsa \"" + where + "\": " + reason);
        };
        for (std::string& file : filesBeneath(path, onError))
            out.push_back(std::move(file));
    }
    return out;
}

} // namespace platform
