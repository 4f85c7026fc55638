// Facts of the system: the executable's directory, the locale's decimal
// separator, file existence, and the system directory of the Wine
// installation that stands in for Windows.
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/system.h"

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
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return "./";
    std::string path(buf.data(), static_cast<std::size_t>(n));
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
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

char pathSeparator()
{
    return '/';
}

} // namespace platform
