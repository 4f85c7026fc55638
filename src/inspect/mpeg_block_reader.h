#pragma once
// Hands out the 512-byte blocks of a film as one 512-byte read after the
// other would, out of a buffer filled by large reads, and lets the block
// walk take many full blocks straight from that buffer, from the start
// codes one search of each large read found.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "inspect/mpeg_block_walk.h"
#include "platform/base/file_stream.h"

namespace mpegscan {

struct ReadBuffer;

class BlockReader {
public:
    // Reads on from the stream's position, which is file position start.
    BlockReader(platform::FileStream& file, std::size_t readSize, std::int64_t start = 0);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // Reads the next block; returns the number of bytes in it (0 at the end).
    // A block shorter than 512 bytes is always read again from the file, as
    // a 512-byte read would be: a film still being written has grown.
    std::size_t readBlock();
    const std::uint8_t* block() const { return origin_ + blockStart_; }

    // The file position after the last block read.
    std::int64_t position() const
    {
        return bufferEndPosition_ - static_cast<std::int64_t>(end_ - blockEnd_);
    }

    // Sets the position back by three bytes, into the block just read.
    void stepBack() { nextBlock_ -= 3; }

    // The bytes from the next block on that are already read; readable
    // slack follows them for the search.
    // Reads on when fewer than 512 bytes are ahead, as readBlock() would.
    void fillAhead();
    std::size_t aheadSize() const { return end_ - nextBlock_; }

    // The bytes read with the start codes found in them (findStartCodes()),
    // searched once after each large read, while they are in the cache.
    struct Listed {
        const std::uint8_t* bytes;   // offsets below are from here
        std::size_t from;            // where the next block begins
        std::size_t size;            // the end of the bytes read
        const std::uint32_t* codes;  // ascending, at least up to size - 12
        std::size_t count;
    };
    Listed listedAhead(Search search, bool headers);
    // After full blocks were walked in the listed bytes: the last began at
    // offset last of them, the one after it begins at offset next.
    void walked(std::size_t last, std::size_t next);

private:
    void fill();

    platform::FileStream& file_;
    std::size_t capacity_;
    // Each large read fills the buffer from offset kHead of origin_, a page
    // boundary, with what was left of the last one copied in front of it:
    // the reads stay whole pieces at aligned file positions, which the
    // kernel copies several times faster than pieces at odd positions.
    // The buffer is kept for the next scan when this one ends.
    ReadBuffer* buffer_;
    std::uint8_t* origin_;
    std::size_t blockStart_;             // the current block
    std::size_t blockEnd_;               // its end
    std::size_t nextBlock_;              // where the next block starts
    std::size_t end_;                    // end of the bytes read
    std::int64_t bufferEndPosition_ = 0; // file position of origin_[end_]
    bool blockReads_ = false;            // reading block by block after a failure
    bool listed_ = false;                // the codes of the bytes read are found
    bool listedHeaders_ = false;         // with the headers' codes
    std::size_t codeCount_ = 0;
};

} // namespace mpegscan
