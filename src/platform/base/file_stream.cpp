/*
 * Passes each FileStream call to a source chosen once, at construction: the installed opener's if
 * there is one, else the native file. A source without positional reads inherits a readAt() that
 * raises Error.
 */
#include "platform/base/file_stream.h"

#include "platform/base/error.h"

namespace platform {
namespace {
FileOpener& opener()
{
    // Built on first use, so an opener can be set even during static initialization.
    static FileOpener o;
    return o;
}
} // namespace

std::size_t FileSource::readAt(std::int64_t, void*, std::size_t)
{
    throw Error("Filen kan inte läsas på en given position");
}

void setFileOpenerForTesting(FileOpener o)
{
    // Streams already open keep their source; only later ones use this opener.
    opener() = std::move(o);
}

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

bool FileStream::readsAtPositions() const
{
    return source_->readsAtPositions();
}

std::size_t FileStream::readAt(std::int64_t position, void* buffer, std::size_t count)
{
    return source_->readAt(position, buffer, count);
}

} // namespace platform
