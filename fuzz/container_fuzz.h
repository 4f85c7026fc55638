/*
 * Runs one container reader over fuzz input held in memory and aborts when a result breaks a rule.
 * The file opener is replaced so that a FileStream gets a MemoryFilm, and a BoundedReader over
 * that stream is handed to the reader. Bytes are counted at the bottom, in the film, and compared
 * with the BoundedReader's own count and the read allowance. The facts are examined only if the
 * reader accepted the input.
 */
#pragma once
// What the container readers' fuzz targets share: the input as an
// in-memory film, opened through a real file stream, read by one reader,
// and the properties every result must have.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "inspect/bounded_reader.h"
#include "inspect/container_facts.h"
#include "platform/base/file_stream.h"

namespace fuzzsupport {

// Borrows both the bytes and the counter. The counter lives outside because the total is still
// needed after the stream and its film are gone.
class MemoryFilm : public platform::FileSource {
public:
    MemoryFilm(const std::uint8_t* data, std::size_t size, std::int64_t& counted)
        : data_(data), size_(size), counted_(counted)
    {
    }
    std::size_t read(void* buffer, std::size_t count) override
    {
        // A seek may land past the end; testing that first keeps size_ - position_ from wrapping.
        // With size 10, position 8 and count 4, two bytes are delivered.
        const std::size_t n = position_ >= size_ ? 0 : std::min(count, size_ - position_);
        if (n > 0)
            std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        counted_ += static_cast<std::int64_t>(n);
        return n;
    }
    void seek(std::int64_t position) override
    {
        FUZZ_CHECK(position >= 0);
        position_ = static_cast<std::size_t>(position);
    }
    std::int64_t position() override { return static_cast<std::int64_t>(position_); }
    std::int64_t size() override { return static_cast<std::int64_t>(size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    std::int64_t& counted_;
};

inline void fuzzContainerReader(bool (*reader)(BoundedReader&, ContainerFacts&), const std::uint8_t* data,
                                std::size_t size)
{
    std::int64_t counted = 0;
    // Must be in place before the FileStream below is constructed, as that is what asks for the
    // film.
    platform::setFileOpenerForTesting(
        [&](const std::string&) { return std::make_unique<MemoryFilm>(data, size, counted); });
    ContainerFacts facts;
    bool read = false;
    {
        platform::FileStream file("film");
        BoundedReader bounded(file, file.size());
        read = reader(bounded, facts);
        FUZZ_CHECK(bounded.bytesRead() == counted);
    }
    // The opener refers to this function's locals, so it is removed before they go out of scope.
    platform::setFileOpenerForTesting({});
    FUZZ_CHECK(counted <= kContainerReadAllowance);
    if (!read)
        return;
    FUZZ_CHECK(!facts.container.empty());
    FUZZ_CHECK(facts.videoTracks + facts.audioTracks >= 1);
    // An id must be present exactly when there is a video track, and the next check ties the
    // fourcc to the same condition.
    FUZZ_CHECK(facts.videoCodecId.empty() == (facts.videoTracks == 0));
    FUZZ_CHECK(facts.videoFourcc.empty() == facts.videoCodecId.empty());
    FUZZ_CHECK(facts.audioCodecId.empty() == (facts.audioTracks == 0));
    FUZZ_CHECK(facts.width >= 0 && facts.height >= 0);
    // Infinity would pass the comparison with 0, so finiteness is tested as well.
    FUZZ_CHECK(std::isfinite(facts.seconds) && facts.seconds >= 0);
    FUZZ_CHECK(std::isfinite(facts.fps) && facts.fps >= 0);
    FUZZ_CHECK(facts.frames >= 0);
}

} // namespace fuzzsupport
