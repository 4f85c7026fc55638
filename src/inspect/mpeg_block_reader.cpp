#include "inspect/mpeg_block_reader.h"

#include <algorithm>
#include <cstring>

#include "inspect/mpeg_block_walk.h"
#include "platform/base/error.h"

namespace mpegscan {
namespace {

// Room in front of a piece for what is left of the one before (less than a
// block), and the alignment of the piece.
constexpr std::size_t kHead = kBlockSize;
constexpr std::size_t kPage = 4096;

thread_local std::vector<std::uint8_t> t_buffer;
thread_local bool t_bufferInUse = false;

} // namespace

BlockReader::BlockReader(platform::FileStream& file, std::size_t readSize, std::int64_t start)
    : file_(file),
      capacity_(std::max(readSize, kBlockSize)),
      buffer_(&own_),
      blockStart_(kHead),
      blockEnd_(kHead),
      nextBlock_(kHead),
      end_(kHead),
      bufferEndPosition_(start)
{
    if (!t_bufferInUse) {
        t_bufferInUse = true;
        borrowed_ = true;
        buffer_ = &t_buffer;
    }
    const std::size_t needed = kPage + kHead + capacity_ + kReadSlack;
    if (buffer_->size() < needed)
        buffer_->assign(needed, 0);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer_->data()) + kHead;
    origin_ = buffer_->data() + (kPage - address % kPage) % kPage;
}

BlockReader::~BlockReader()
{
    if (borrowed_)
        t_bufferInUse = false;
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
    // What is left of the buffer (less than a block) moves in front of kHead;
    // the rest is read from there.
    const std::size_t left = end_ - blockStart_;
    std::memmove(origin_ + kHead - left, origin_ + blockStart_, left);
    nextBlock_ = nextBlock_ - blockStart_ + kHead - left;
    blockStart_ = kHead - left;
    end_ = kHead;
    std::size_t n = 0;
    try {
        n = file_.read(origin_ + kHead, blockReads_ ? kBlockSize - left : capacity_);
    } catch (const platform::Error&) {
        if (blockReads_)
            throw;
        // Fall back to reading no more than each block needs, so a failure
        // surfaces at the block whose read would have failed.
        blockReads_ = true;
        file_.seek(bufferEndPosition_);
        n = file_.read(origin_ + kHead, kBlockSize - left);
    }
    end_ += n;
    bufferEndPosition_ += static_cast<std::int64_t>(n);
}

} // namespace mpegscan
