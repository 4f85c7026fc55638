#include "platform/folder_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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

// A folder beneath another is a depth further; links to folders are never
// followed, so a deep tree is the only way to get here and this bounds it.
constexpr int kMaxDepth = 256;

void addFilesBeneath(const fs::path& folder, int depth, std::vector<std::string>& out)
{
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename().native() < b.path().filename().native();
    });
    for (const fs::directory_entry& e : entries) {
        const fs::file_status own = e.symlink_status(ec);
        if (ec)
            continue;
        if (fs::is_directory(own)) {
            if (depth < kMaxDepth)
                addFilesBeneath(e.path(), depth + 1, out);
        } else if (fs::is_regular_file(e.status(ec)) && !ec) {
            out.push_back(fromPath(e.path()));
        }
    }
}

} // namespace

std::vector<std::string> filesForNames(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        std::error_code ec;
        fs::path path = fs::absolute(toPath(name), ec);
        if (ec)
            path = toPath(name);
        if (fs::is_directory(path, ec))
            addFilesBeneath(path, 0, out);
        else
            out.push_back(fromPath(path));
    }
    return out;
}

} // namespace platform
