// The files beneath a folder, read with the system's directory calls so that
// names keep their bytes whatever they are.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/system/file_tree.h"
#include "platform/base/posix/system_error.h"

namespace platform {
namespace {

using ErrorSink = std::function<void(const std::string&, const std::string&)>;

void walk(const std::string& folder, std::vector<std::string>& files, const ErrorSink& onError)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        onError(folder, posix::reason(errno));
        return;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        onError(folder, posix::reason(readError));

    std::sort(names.begin(), names.end());
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const std::string& name : names) {
        const std::string path = prefix + name;
        struct stat own {};
        if (::lstat(path.c_str(), &own) != 0)
            continue; // gone since it was listed
        struct stat target {};
        if (S_ISDIR(own.st_mode))
            walk(path, files, onError);
        else if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode))
            files.push_back(path);
    }
}

} // namespace

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string readNameList(const std::string& path)
{
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        posix::fail("Kan inte öppna filen", path, errno);
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int err = errno;
            if (!standardInput)
                ::close(fd);
            posix::fail("Kan inte läsa filen", standardInput ? std::string("standard input") : path, err);
        }
    }
    if (!standardInput)
        ::close(fd);
    return text;
}

std::vector<std::string> filesBeneath(const std::string& folder, const ErrorSink& onError)
{
    std::vector<std::string> files;
    walk(folder, files, onError);
    return files;
}

} // namespace platform
