#include "inspect/mpeg_block_reader.h"

#include <algorithm>
#include <cstring>

#include "inspect/mpeg_block_walk.h"
#include "platform/error.h"

namespace mpegscan {

BlockReader::BlockReader(platform::FileStream& file, std::size_t readSize)
    : file_(file), capacity_(std::max(readSize, kBlockSize))
{
    buffer_.resize(capacity_ + kReadSlack);
}

std::size_t BlockReader::readBlock()
{
    blockStart_ = nextBlock_;
    if (end_ - blockStart_ < kBlockSize)
        fill();
    const std::size_t got = std::min(end_ - blockStart_, kBlockSize);
    blockEnd_ = blockStart_ + got;
    nextBlock_ = blockEnd_;
    return got;
}

void BlockReader::fillAhead()
{
    if (aheadSize() >= kBlockSize)
        return;
    blockStart_ = nextBlock_;
    fill();
    blockEnd_ = blockStart_;
}

void BlockReader::walked(std::size_t last, std::size_t next)
{
    blockStart_ = nextBlock_ + last;
    blockEnd_ = blockStart_ + kBlockSize;
    nextBlock_ += next;
}

void BlockReader::fill()
{
    // What is left of the buffer moves to its front; the rest is read.
    std::memmove(buffer_.data(), buffer_.data() + blockStart_, end_ - blockStart_);
    end_ -= blockStart_;
    nextBlock_ -= blockStart_;
    blockStart_ = 0;
    std::size_t wanted = blockReads_ ? kBlockSize - end_ : capacity_ - end_;
    std::size_t n = 0;
    try {
        n = file_.read(buffer_.data() + end_, wanted);
    } catch (const platform::Error&) {
        if (blockReads_)
            throw;
        // Fall back to reading no more than each block needs, so a failure
        // surfaces at the block whose read would have failed.
        blockReads_ = true;
        file_.seek(bufferEndPosition_);
        wanted = kBlockSize - end_;
        n = file_.read(buffer_.data() + end_, wanted);
    }
    end_ += n;
    bufferEndPosition_ += static_cast<std::int64_t>(n);
}

} // namespace mpegscan
