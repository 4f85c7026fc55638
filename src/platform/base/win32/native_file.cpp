// Files through Win32 handles: opened read-only and shared for reading,
// writing and deleting, so a film that another program is still writing
// (or wants to move) can be checked; never written; closed by the
// destructor on every path. Only files on a disc are read: a console, a
// device or a pipe is refused. The stream keeps its own position. Its
// reads go through a handle for plain reads, which under Wine reads
// without a round trip to its server; reads at positions from several
// threads go through a second handle for overlapped reads, opened on the
// same file at the first such read, since Windows takes the calls on a
// handle for plain reads one at a time.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/base/win32/system_error.h"
#include "platform/base/win32/wide.h"

namespace platform {
namespace {

using win32::fail;

// Whether the name is one of the system's devices (CON, NUL, AUX, PRN,
// COM1, LPT1, ... in any folder), which the system turns into \\.\NAME
// when it makes the name a full path; a name written as \\.\... or
// \\?\... is the user's own choice and is not one of those.
bool namesDevice(const std::wstring& name)
{
    if (name.starts_with(L"\\\\.\\") || name.starts_with(L"\\\\?\\") || name.starts_with(L"//./"))
        return false;
    wchar_t full[16] = {};
    const DWORD n = ::GetFullPathNameW(name.c_str(), 16, full, nullptr);
    return n > 4 && n < 16 && std::wstring_view(full, 4) == L"\\\\.\\";
}

class NativeFile final : public FileSource {
public:
    explicit NativeFile(const std::string& path) : path_(path)
    {
        const std::wstring wide = win32::widen(path);
        if (namesDevice(wide))
            throw Error("Kan inte öppna filen \"" + path + "\": namnet är en enhet, inte en fil");
        handle_ = ::CreateFileW(wide.c_str(), GENERIC_READ, kSharing, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            const DWORD attributes = ::GetFileAttributesW(wide.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                throw Error("Kan inte öppna filen \"" + path + "\": det är en mapp");
            fail("Kan inte öppna filen", path, error);
        }
        if (::GetFileType(handle_) != FILE_TYPE_DISK) {
            ::CloseHandle(handle_);
            throw Error("Kan inte öppna filen \"" + path + "\": det är ingen vanlig fil");
        }
    }
    ~NativeFile() override
    {
        if (overlapped_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(overlapped_);
        ::CloseHandle(handle_);
    }
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    // A small read takes a whole block from the file and is served from it,
    // as are the small reads after it within the block: the readers take a
    // header field by field, and every call of the system costs much more
    // than the copy (under Wine a round trip to its server).
    std::size_t read(void* buffer, std::size_t count) override
    {
        std::size_t n = 0;
        if (count >= kReadAhead) {
            n = readAll(buffer, count, position_);
        } else {
            if (position_ < aheadAt_ || position_ + static_cast<std::int64_t>(count) > aheadAt_ + aheadSize_) {
                aheadSize_ = 0;
                aheadSize_ = static_cast<std::int64_t>(readAll(ahead_, kReadAhead, position_));
                aheadAt_ = position_;
            }
            const std::int64_t there = std::max<std::int64_t>(0, aheadAt_ + aheadSize_ - position_);
            n = std::min(count, static_cast<std::size_t>(there));
            std::memcpy(buffer, ahead_ + (position_ - aheadAt_), n);
        }
        position_ += static_cast<std::int64_t>(n);
        return n;
    }

    bool readsAtPositions() const override { return true; }

    // A second handle where the system lets one be opened on the file
    // (not on one that is to be deleted, say); the plain one otherwise,
    // which reads the same bytes, one call after the other.
    std::size_t readAt(std::int64_t position, void* buffer, std::size_t count) override
    {
        std::call_once(overlappedOpened_, [this] {
            overlapped_ = ::ReOpenFile(handle_, GENERIC_READ, kSharing, FILE_FLAG_OVERLAPPED);
        });
        if (overlapped_ == INVALID_HANDLE_VALUE)
            return readAll(buffer, count, position);
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            const DWORD got = readOverlapped(out + done, piece(count - done), static_cast<std::uint64_t>(position) + done);
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    void seek(std::int64_t position) override
    {
        if (position < 0)
            fail("Kan inte söka i filen", path_, ERROR_NEGATIVE_SEEK);
        position_ = position;
    }

    std::int64_t position() override { return position_; }

    std::int64_t size() override
    {
        LARGE_INTEGER size;
        if (!::GetFileSizeEx(handle_, &size))
            fail("Kan inte läsa storleken på filen", path_, ::GetLastError());
        return size.QuadPart;
    }

private:
    static DWORD piece(std::size_t left) { return static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30)); }

    static OVERLAPPED at(std::uint64_t offset)
    {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        return at;
    }

    // Reads from position on through the plain handle until count bytes are
    // read or the file ends. The handle's own position is moved only where
    // it is not there already; a read that names its offset instead would
    // cost Wine a round to its server for the completion it may have to
    // queue. Threads take the handle in turn, since they share its position.
    std::size_t readAll(void* buffer, std::size_t count, std::int64_t position)
    {
        const std::lock_guard<std::mutex> guard(plainLock_);
        if (position != plainAt_) {
            LARGE_INTEGER to;
            to.QuadPart = position;
            plainAt_ = -1;
            if (!::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN))
                fail("Kan inte söka i filen", path_, ::GetLastError());
            plainAt_ = position;
        }
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            DWORD got = 0;
            if (!::ReadFile(handle_, out + done, piece(count - done), &got, nullptr)) {
                const DWORD error = ::GetLastError();
                plainAt_ = -1;
                if (error == ERROR_HANDLE_EOF)
                    break;
                fail("Kan inte läsa filen", path_, error);
            }
            plainAt_ += got;
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    // One read at offset on the overlapped handle, waited for on the calling
    // thread's event (each read resets it as it begins); 0 at the end. The
    // event's low bit set keeps the read's completion from being queued to
    // the handle, which nothing waits on.
    DWORD readOverlapped(void* to, DWORD count, std::uint64_t offset)
    {
        OVERLAPPED request = at(offset);
        HANDLE event = threadEvent();
        if (event == nullptr)
            fail("Kan inte läsa filen", path_, ::GetLastError());
        request.hEvent = reinterpret_cast<HANDLE>(reinterpret_cast<std::uintptr_t>(event) | 1);
        DWORD got = 0;
        if (!::ReadFile(overlapped_, to, count, nullptr, &request) && ::GetLastError() != ERROR_IO_PENDING) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF)
                return 0;
            fail("Kan inte läsa filen", path_, error);
        }
        if (!::GetOverlappedResult(overlapped_, &request, &got, TRUE)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF)
                return 0;
            fail("Kan inte läsa filen", path_, error);
        }
        return got;
    }

    // An event for the reads of this thread, made at its first read and
    // kept until the thread ends: making one per read costs as much as a
    // read itself under Wine.
    static HANDLE threadEvent()
    {
        struct Event {
            HANDLE handle = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
            ~Event()
            {
                if (handle != nullptr)
                    ::CloseHandle(handle);
            }
        };
        thread_local Event event;
        return event.handle;
    }

    static constexpr std::size_t kReadAhead = 4096;
    static constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

    std::string path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    // Where the plain handle's own position is (-1: not known).
    std::mutex plainLock_;
    std::int64_t plainAt_ = 0;
    // The handle for reads at positions, opened at the first of them.
    std::once_flag overlappedOpened_;
    HANDLE overlapped_ = INVALID_HANDLE_VALUE;
    std::int64_t position_ = 0;
    // The block of the last small read: kReadAhead bytes asked for at
    // aheadAt_, aheadSize_ got (fewer at the end of the file).
    char ahead_[kReadAhead];
    std::int64_t aheadAt_ = 0;
    std::int64_t aheadSize_ = 0;
};

} // namespace

std::unique_ptr<FileSource> openNativeFile(const std::string& path)
{
    return std::make_unique<NativeFile>(path);
}

} // namespace platform
