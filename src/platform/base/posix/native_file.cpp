// Files through POSIX descriptors: opened read-only, never written, closed
// by the destructor on every path. Opening never blocks (a FIFO without a
// writer), and only regular files and block devices are read. Neither does
// reading a file that gives its data only as it arrives, and a file of size 0
// that gives data all the same is refused.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/error.h"
#include "platform/base/posix/system_error.h"
#include "platform/base/file_stream.h"

namespace platform {
namespace {

using posix::fail;

class NativeFile final : public FileSource {
public:
    explicit NativeFile(const std::string& path) : path_(path)
    {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd_ < 0)
            fail("Kan inte öppna filen", path, errno);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            const int err = errno;
            ::close(fd_);
            fail("Kan inte öppna filen", path, err);
        }
        if (S_ISDIR(st.st_mode)) {
            ::close(fd_);
            fail("Kan inte öppna filen", path, EISDIR);
        }
        if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
            ::close(fd_);
            throw Error("Kan inte öppna filen \"" + path + "\": det är ingen vanlig fil");
        }
        // Back to blocking reads for a file with a size. A regular file that
        // states none is one of the kernel's (most of /proc): /proc/kmsg
        // would wait in a read until data arrive, so it stays non-blocking
        // and a read that would wait fails instead.
        sizeless_ = S_ISREG(st.st_mode) && st.st_size == 0;
        if (S_ISBLK(st.st_mode) || st.st_size > 0) {
            positional_ = true;
            const int flags = ::fcntl(fd_, F_GETFL);
            if (flags >= 0)
                ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        }
    }
    ~NativeFile() override { ::close(fd_); }
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    std::size_t read(void* buffer, std::size_t count) override
    {
        const std::size_t got =
            readAll(buffer, count, [this](char* to, std::size_t n, std::size_t) { return ::read(fd_, to, n); });
        // A file that still states no size but gives data is one of the
        // kernel's (/proc/self/pagemap gives data without end): it is no
        // film, and is not read as one.
        if (got > 0 && sizeless_ && size() == 0)
            throw Error("Kan inte läsa filen \"" + path_ + "\": filen anger storleken 0 men ger data (en av systemets filer)");
        return got;
    }

    bool readsAtPositions() const override { return positional_; }

    std::size_t readAt(std::int64_t position, void* buffer, std::size_t count) override
    {
        if (!positional_)
            return FileSource::readAt(position, buffer, count);
        return readAll(buffer, count, [this, position](char* to, std::size_t n, std::size_t done) {
            return ::pread(fd_, to, n, static_cast<off_t>(position) + static_cast<off_t>(done));
        });
    }

    void seek(std::int64_t position) override
    {
        if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
            fail("Kan inte söka i filen", path_, errno);
    }

    std::int64_t position() override
    {
        const off_t p = ::lseek(fd_, 0, SEEK_CUR);
        if (p < 0)
            fail("Kan inte läsa positionen i filen", path_, errno);
        return p;
    }

    std::int64_t size() override
    {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            fail("Kan inte läsa storleken på filen", path_, errno);
        if (S_ISBLK(st.st_mode)) {
            // A device's size is where its end is; the position stays.
            const off_t here = ::lseek(fd_, 0, SEEK_CUR);
            const off_t end = ::lseek(fd_, 0, SEEK_END);
            if (here < 0 || end < 0 || ::lseek(fd_, here, SEEK_SET) < 0)
                fail("Kan inte läsa storleken på filen", path_, errno);
            return end;
        }
        return st.st_size;
    }

private:
    // Calls readSome(to, bytes, done) until count bytes are read or the
    // file ends; a signal's interruption is no failure.
    template <class ReadSome>
    std::size_t readAll(void* buffer, std::size_t count, ReadSome readSome)
    {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = readSome(out + done, count - done, done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail("Kan inte läsa filen", path_, errno);
            }
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    std::string path_;
    int fd_ = -1;
    bool positional_ = false; // a regular file with a size, or a block device
    bool sizeless_ = false;   // a regular file that stated the size 0 when opened
};

} // namespace

std::unique_ptr<FileSource> openNativeFile(const std::string& path)
{
    return std::make_unique<NativeFile>(path);
}

} // namespace platform
