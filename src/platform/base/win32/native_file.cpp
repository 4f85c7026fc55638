// Files through Win32 handles: opened read-only and shared for reading,
// writing and deleting, so a film that another program is still writing
// (or wants to move) can be checked; never written; closed by the
// destructor on every path. Only files on a disc are read: a console, a
// device or a pipe is refused. The handle is opened for overlapped reads,
// each at its own offset and waited for, so that the reads of several
// threads at positions run at once (Windows serialises the calls on a
// handle opened for plain reads); the stream keeps its own position.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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
        const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OVERLAPPED;
        handle_ = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, flags, nullptr);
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
    ~NativeFile() override { ::CloseHandle(handle_); }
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

    std::size_t readAt(std::int64_t position, void* buffer, std::size_t count) override
    {
        return readAll(buffer, count, position);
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
    // Reads from position on until count bytes are read or the file ends.
    std::size_t readAll(void* buffer, std::size_t count, std::int64_t position)
    {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
            const DWORD got = readOnce(out + done, chunk, static_cast<std::uint64_t>(position) + done);
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    // One read at offset, waited for on the calling thread's event (each
    // read resets it as it begins); 0 at the end. The event's low bit set
    // keeps the read's completion from being queued to the handle, which
    // nothing waits on.
    DWORD readOnce(void* to, DWORD count, std::uint64_t offset)
    {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        HANDLE event = threadEvent();
        if (event == nullptr)
            fail("Kan inte läsa filen", path_, ::GetLastError());
        at.hEvent = reinterpret_cast<HANDLE>(reinterpret_cast<std::uintptr_t>(event) | 1);
        DWORD got = 0;
        if (!::ReadFile(handle_, to, count, nullptr, &at) && ::GetLastError() != ERROR_IO_PENDING) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF)
                return 0;
            fail("Kan inte läsa filen", path_, error);
        }
        if (!::GetOverlappedResult(handle_, &at, &got, TRUE)) {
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

    std::string path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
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
