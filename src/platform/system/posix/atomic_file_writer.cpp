#include "platform/system/posix/atomic_file_writer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string_view>

#include "platform/system/posix/system_calls.h"
#include "platform/base/posix/system_error.h"

namespace platform::posix {
namespace {

void writeAll(int fd, const std::string& text, const std::string& path)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = systemCalls().write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Kan inte skriva registerfilen", path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

// Where a write of the file goes (a symbolic link's target) and the mode it
// keeps. A link that leads nowhere is refused rather than replaced by a file.
std::string replacementTarget(const std::string& path, mode_t& mode)
{
    std::string target = path;
    struct stat st {};
    mode = 0600;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char real[PATH_MAX];
            if (::realpath(path.c_str(), real) == nullptr)
                fail("Kan inte skriva registerfilen", path, errno);
            target = real;
        }
        if (::stat(target.c_str(), &st) == 0)
            mode = st.st_mode & 07777;
    }
    return target;
}

// Temporary files are named "." + the file's name + ".klippvy-temp-" + six
// characters, beside the file: a tag no file of the user's carries.
std::string temporaryPrefix(const std::string& target)
{
    std::string prefix(1, '.');
    prefix.append(target, target.rfind('/') + 1);
    prefix.append(".klippvy-temp-");
    return prefix;
}
constexpr std::size_t kTemporarySuffix = 6;

// Writes the text to the new file and syncs it; its identity as written.
FileIdentity writeSynced(int fd, mode_t mode, const std::string& text, const std::string& path)
{
    ::fchmod(fd, mode);
    writeAll(fd, text, path);
    if (systemCalls().fsync(fd) != 0)
        fail("Kan inte skriva registerfilen", path, errno);
    struct stat written {};
    if (::fstat(fd, &written) != 0)
        fail("Kan inte skriva registerfilen", path, errno);
    return identityOf(written);
}

// Gives the complete unnamed file a temporary name beside the target, for
// the rename that follows at once; empty when it cannot be named (no /proc).
// There is no way to rename an unnamed file over another: a writer killed
// between the two leaves this name, which the next writer removes.
std::string nameTemporary(int fd, const std::string& dir, const std::string& prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::minstd_rand random(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(::time(nullptr)));
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = dir + "/" + prefix;
        for (std::size_t i = 0; i < kTemporarySuffix; ++i)
            temp.push_back(letters[random() % (sizeof letters - 1)]);
        if (systemCalls().linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return temp;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// Renames the complete temporary file over the target and syncs the
// directory; the temporary file is removed when that fails.
void renameOver(const std::string& temp, const std::string& target, const std::string& dir, const std::string& path)
{
    if (systemCalls().rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        systemCalls().unlink(temp.c_str());
        fail("Kan inte skriva registerfilen", path, err);
    }
    Descriptor dirFd(systemCalls().open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (dirFd.get() >= 0)
        systemCalls().fsync(dirFd.get());
}

} // namespace

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

void makeDirectories(const std::string& dir)
{
    std::string sofar;
    std::size_t start = 0;
    while (start < dir.size()) {
        std::size_t cut = dir.find('/', start + 1);
        if (cut == std::string::npos)
            cut = dir.size();
        sofar = dir.substr(0, cut);
        start = cut;
        if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST)
            fail("Kan inte skapa mappen", sofar, errno);
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        fail("Kan inte skapa mappen", dir, errno);
    if (!S_ISDIR(st.st_mode))
        fail("Kan inte skapa mappen", dir, ENOTDIR);
}

void removeStaleTemporaries(const std::string& path)
{
    mode_t mode = 0;
    const std::string target = replacementTarget(path, mode);
    const std::string prefix = temporaryPrefix(target);
    DIR* dir = ::opendir(directoryOf(target).c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + kTemporarySuffix && name.starts_with(prefix))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// The temporary file has no name until it is complete where the system
// allows it, so a writer killed while it writes leaves nothing behind.
FileIdentity replaceFile(const std::string& path, const std::string& text)
{
    mode_t mode = 0600;
    const std::string target = replacementTarget(path, mode);
    const std::string dir = directoryOf(target);
    const std::string prefix = temporaryPrefix(target);

    if (const int unnamed = systemCalls().open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); unnamed >= 0) {
        Descriptor fd(unnamed);
        const FileIdentity id = writeSynced(fd.get(), mode, text, path);
        const std::string temp = nameTemporary(fd.get(), dir, prefix);
        if (!temp.empty()) {
            renameOver(temp, target, dir, path);
            return id;
        }
    }

    std::string temp = dir + "/" + prefix + std::string(kTemporarySuffix, 'X');
    Descriptor fd(systemCalls().mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        fail("Kan inte skriva registerfilen", path, errno);
    FileIdentity id;
    try {
        id = writeSynced(fd.get(), mode, text, path);
    } catch (...) {
        systemCalls().unlink(temp.c_str());
        throw;
    }
    renameOver(temp, target, dir, path);
    return id;
}

} // namespace platform::posix
