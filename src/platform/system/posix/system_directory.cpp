// The system directory of the Wine prefix that stands in for Windows:
// $WINEPREFIX, else ~/.wine. A 64-bit prefix keeps its 32-bit programs and
// codecs in syswow64, a 32-bit one in system32.
#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/system/posix/wine_prefix.h"
#include "platform/system/system.h"

namespace platform {
namespace {

// The "#arch=" line at the head of the prefix's system.reg, when there is one.
std::optional<bool> archIsWin64(const std::string& prefix)
{
    std::string head(4096, '\0');
    try {
        // The native file directly: it refuses FIFOs and devices.
        const auto file = openNativeFile(prefix + "/system.reg");
        head.resize(file->read(head.data(), head.size()));
    } catch (const Error&) {
        return std::nullopt;
    }
    std::size_t start = 0;
    while (start < head.size()) {
        std::size_t end = head.find('\n', start);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[')
            break;   // the keys begin; the header is over
        if (line.rfind("#arch=", 0) == 0)
            return line.substr(6) == "win64";
        start = end + 1;
    }
    return std::nullopt;
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string systemDirectory()
{
    const std::string prefix = posix::winePrefixDirectory();
    const std::string windows = prefix + "/drive_c/windows";
    const std::optional<bool> arch = archIsWin64(prefix);
    const bool win64 = arch ? *arch : isDirectory(windows + "/syswow64");
    return windows + (win64 ? "/syswow64" : "/system32");
}

} // namespace platform
