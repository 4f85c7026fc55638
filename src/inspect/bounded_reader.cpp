/*
 * Clips each read to the file's end and charges the bytes actually obtained to a falling
 * allowance, so the total a container reader takes stays limited whatever the headers claim.
 */
#include "inspect/bounded_reader.h"

#include <algorithm>

#include "platform/base/file_stream.h"

std::size_t BoundedReader::read(std::int64_t position, std::uint8_t* buffer, std::size_t count)
{
    if (position < 0 || position >= size_ || count == 0)
        return 0;
    const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(count), size_ - position);
    // All or nothing: with 100 bytes left, a clipped request for 101 reads none and leaves the 100
    // for a smaller one.
    if (want > left_)
        return 0;
    file_.seek(position);
    const std::size_t got = file_.read(buffer, static_cast<std::size_t>(want));
    left_ -= static_cast<std::int64_t>(got);
    read_ += static_cast<std::int64_t>(got);
    return got;
}

bool BoundedReader::readExactly(std::int64_t position, std::size_t count, std::vector<std::uint8_t>& out)
{
    // Nothing is allocated beyond what the allowance could fill.
    if (static_cast<std::int64_t>(count) > left_) {
        out.clear();
        return false;
    }
    out.resize(count);
    return read(position, out.data(), count) == count;
}
