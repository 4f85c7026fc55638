// Facts of the system: the executable's directory, the locale's decimal
// separator, file existence (also regardless of case), and the system
// directory of the Wine installation that stands in for Windows.
#include <cstdlib>
#include <dirent.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/ascii_case.h"
#include "platform/system/system.h"

namespace platform {
namespace {
std::string& exeDirOverride()
{
    static std::string dir;
    return dir;
}
} // namespace

std::string executableDirectory()
{
    if (!exeDirOverride().empty())
        return exeDirOverride();
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    std::string path;
    if (n > 0 && static_cast<std::size_t>(n) < buf.size()) {
        path.assign(buf.data(), static_cast<std::size_t>(n));
    } else if (const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN))) {
        // A real path longer than the system takes (reached through
        // symbolic links): the path the program was started by, which the
        // working directory it started in still resolves.
        path = started;
    }
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void setExecutableDirectoryForTesting(std::string directory)
{
    if (!directory.empty() && directory.back() != '/')
        directory.push_back('/');
    exeDirOverride() = std::move(directory);
}

std::string decimalSeparator()
{
    // The user's numeric locale, without changing the process's C locale.
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return ".";
    std::string sep = ::nl_langinfo_l(RADIXCHAR, loc);
    ::freelocale(loc);
    return sep.empty() ? std::string(".") : sep;
}

bool fileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

std::string findFileIgnoringCase(const std::string& path)
{
    if (fileExists(path))
        return path;
    const std::size_t slash = path.rfind('/');
    if (path.empty() || slash == path.size() - 1)
        return {};
    const std::string directory = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return {};
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        if (equalsIgnoringAsciiCase(entry->d_name, name)) {
            const std::string candidate = (slash == std::string::npos ? std::string() : directory) + entry->d_name;
            if (fileExists(candidate)) {
                found = candidate;
                break;
            }
        }
    }
    ::closedir(dir);
    return found;
}

std::string nativeSeparators(std::string path)
{
    return path;
}

char pathSeparator()
{
    return '/';
}

} // namespace platform
