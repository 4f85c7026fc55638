/*
 * Forwards stream calls to a source picked at construction, either from a replaceable opener or
 * from the native file.
 */
#include "platform/file_stream.h"

namespace platform {
namespace {
FileOpener& opener()
{
    static FileOpener o;
    return o;
}
} // namespace

void setFileOpenerForTesting(FileOpener o)
{
    opener() = std::move(o);
}

// The opener is consulted once per stream, so replacing it later leaves existing streams on their
// source.
FileStream::FileStream(const std::string& path)
    : source_(opener() ? opener()(path) : openNativeFile(path))
{
}

FileStream::~FileStream() = default;

std::size_t FileStream::read(void* buffer, std::size_t count)
{
    return source_->read(buffer, count);
}

void FileStream::seek(std::int64_t position)
{
    source_->seek(position);
}

std::int64_t FileStream::position()
{
    return source_->position();
}

std::int64_t FileStream::size()
{
    return source_->size();
}

} // namespace platform
