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

// Walks the open folder `dir` (its path `folder`, for the names it gives),
// taking ownership of the descriptor. Every entry is reached relative to
// its folder's descriptor, so a tree deeper than a path can be is walked
// whole; only an entry gone since it was listed is passed over in silence.
void walk(int dir, const std::string& folder, std::vector<std::string>& files, const ErrorSink& onError)
{
    DIR* stream = ::fdopendir(dir);
    if (stream == nullptr) {
        onError(folder, posix::reason(errno));
        ::close(dir);
        return;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    if (errno != 0)
        onError(folder, posix::reason(errno));

    std::sort(names.begin(), names.end());
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const std::string& name : names) {
        const std::string path = prefix + name;
        struct stat own {};
        if (::fstatat(dir, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                onError(path, posix::reason(errno));
            continue;
        }
        if (S_ISDIR(own.st_mode)) {
            const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                if (errno != ENOENT)
                    onError(path, posix::reason(errno));
                continue;
            }
            walk(sub, path, files, onError);
            continue;
        }
        struct stat target {};
        if (S_ISREG(own.st_mode)) {
            files.push_back(path);
        } else if (S_ISLNK(own.st_mode)) {
            // A link counts when it leads to a regular file; a dangling
            // link is passed over as a pipe or a device is.
            if (::fstatat(dir, name.c_str(), &target, 0) == 0) {
                if (S_ISREG(target.st_mode))
                    files.push_back(path);
            } else if (errno != ENOENT && errno != ELOOP) {
                onError(path, posix::reason(errno));
            }
        }
    }
    ::closedir(stream);
}

void walk(const std::string& folder, std::vector<std::string>& files, const ErrorSink& onError)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        onError(folder, posix::reason(errno));
        return;
    }
    walk(dir, folder, files, onError);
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
