#pragma once
// Reading files: opened read-only with sharing, closed when the stream goes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// What a stream reads from. Every failure raises Error.
class FileSource {
public:
    virtual ~FileSource() = default;
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    virtual void seek(std::int64_t position) = 0;
    virtual std::int64_t position() = 0;
    virtual std::int64_t size() = 0;

    // Whether readAt() may be called, from several threads at once.
    virtual bool readsAtPositions() const { return false; }
    // Reads up to count bytes from position on, fewer at the end of the
    // file. It may leave the stream's position anywhere: seek before the
    // next read(). Raises Error where readsAtPositions() is false.
    virtual std::size_t readAt(std::int64_t position, void* buffer, std::size_t count);
};

class FileStream {
public:
    // Opens the file read-only; raises Error naming the file and the reason.
    explicit FileStream(const std::string& path);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Reads up to count bytes; fewer at the end of the file.
    std::size_t read(void* buffer, std::size_t count);
    void seek(std::int64_t position);
    std::int64_t position();
    std::int64_t size();

    // Reads at a position, for threads that share the stream; see FileSource.
    bool readsAtPositions() const;
    std::size_t readAt(std::int64_t position, void* buffer, std::size_t count);

private:
    std::unique_ptr<FileSource> source_;
};

// The operating system's file, used unless a test installs an opener.
std::unique_ptr<FileSource> openNativeFile(const std::string& path);

// Lets a test replace how files are opened (to make reads fail, say); an
// empty function restores the native files.
using FileOpener = std::function<std::unique_ptr<FileSource>(const std::string& path)>;
void setFileOpenerForTesting(FileOpener opener);

} // namespace platform
