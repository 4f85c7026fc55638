// Files through Win32 handles: opened read-only and shared for reading,
// writing and deleting, so a film that another program is still writing
// (or wants to move) can be checked; never written; closed by the
// destructor on every path. Only files on a disc are read: a console, a
// device or a pipe is refused.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/error.h"
#include "platform/file_stream.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

using win32::fail;

class NativeFile final : public FileSource {
public:
    explicit NativeFile(const std::string& path) : path_(path)
    {
        const std::wstring wide = win32::widen(path);
        handle_ = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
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

    std::size_t read(void* buffer, std::size_t count) override
    {
        return readAll(buffer, count, nullptr);
    }

    bool readsAtPositions() const override { return true; }

    // ReadFile at an offset on a handle opened for plain reads: each call
    // is complete when it returns, and calls from several threads are
    // allowed; it also moves the file pointer, which read() callers seek.
    std::size_t readAt(std::int64_t position, void* buffer, std::size_t count) override
    {
        return readAll(buffer, count, &position);
    }

    void seek(std::int64_t position) override
    {
        LARGE_INTEGER to;
        to.QuadPart = position;
        if (!::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN))
            fail("Kan inte söka i filen", path_, ::GetLastError());
    }

    std::int64_t position() override
    {
        LARGE_INTEGER zero;
        zero.QuadPart = 0;
        LARGE_INTEGER at;
        if (!::SetFilePointerEx(handle_, zero, &at, FILE_CURRENT))
            fail("Kan inte läsa positionen i filen", path_, ::GetLastError());
        return at.QuadPart;
    }

    std::int64_t size() override
    {
        LARGE_INTEGER size;
        if (!::GetFileSizeEx(handle_, &size))
            fail("Kan inte läsa storleken på filen", path_, ::GetLastError());
        return size.QuadPart;
    }

private:
    // Reads until count bytes are read or the file ends: from the file
    // pointer, or from *position on.
    std::size_t readAll(void* buffer, std::size_t count, const std::int64_t* position)
    {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
            OVERLAPPED at{};
            if (position != nullptr) {
                const auto offset = static_cast<std::uint64_t>(*position) + done;
                at.Offset = static_cast<DWORD>(offset);
                at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            }
            DWORD got = 0;
            if (!::ReadFile(handle_, out + done, chunk, &got, position != nullptr ? &at : nullptr)) {
                const DWORD error = ::GetLastError();
                if (error == ERROR_HANDLE_EOF)
                    break;
                fail("Kan inte läsa filen", path_, error);
            }
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    std::string path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

} // namespace

std::unique_ptr<FileSource> openNativeFile(const std::string& path)
{
    return std::make_unique<NativeFile>(path);
}

} // namespace platform
