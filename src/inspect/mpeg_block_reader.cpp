#include "inspect/mpeg_block_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "inspect/mpeg_block_walk.h"
#include "platform/base/error.h"

namespace mpegscan {

// A scan's read buffer and the list of the codes found in it, neither
// cleared when made: a page is touched only when a read or a code first
// reaches it.
struct ReadBuffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t byteRoom = 0;
    std::unique_ptr<std::uint32_t[]> codes;
    std::size_t codeRoom = 0;
};

namespace {

// Room in front of a piece for what is left of the one before (less than a
// block), and the alignment of the piece.
constexpr std::size_t kHead = kBlockSize;
constexpr std::size_t kPage = 4096;

// The scans' read buffers, kept from one scan to the next so that a film
// pays for no fresh memory: as many as scans ran at once. Not one per
// thread: a thread-local object with a destructor registers it on its
// thread's first use, and without memory for that the C library ends the
// process.
class BufferPool {
public:
    static BufferPool& instance()
    {
        // Never destroyed: scans may run on other threads until the end.
        static BufferPool* pool = new BufferPool;
        return *pool;
    }

    ReadBuffer* take()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!free_.empty()) {
            ReadBuffer* buffer = free_.back();
            free_.pop_back();
            return buffer;
        }
        // Room for every buffer, so that giving one back never allocates.
        free_.reserve(made_ + 1);
        auto* buffer = new ReadBuffer;
        ++made_;
        return buffer;
    }

    void giveBack(ReadBuffer* buffer) noexcept
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(buffer);
    }

private:
    std::mutex mutex_;
    std::vector<ReadBuffer*> free_;
    std::size_t made_ = 0;
};

} // namespace

BlockReader::BlockReader(platform::FileStream& file, std::size_t readSize, std::int64_t start)
    : file_(file),
      capacity_(std::max(readSize, kBlockSize)),
      buffer_(BufferPool::instance().take()),
      blockStart_(kHead),
      blockEnd_(kHead),
      nextBlock_(kHead),
      end_(kHead),
      bufferEndPosition_(start)
{
    const std::size_t needed = kPage + kHead + capacity_ + kReadSlack;
    // Codes lie at least 3 bytes apart.
    const std::size_t codeRoom = (kHead + capacity_) / 3 + 1;
    try {
        if (buffer_->byteRoom < needed) {
            buffer_->bytes.reset(new std::uint8_t[needed]);
            buffer_->byteRoom = needed;
        }
        if (buffer_->codeRoom < codeRoom) {
            buffer_->codes.reset(new std::uint32_t[codeRoom]);
            buffer_->codeRoom = codeRoom;
        }
    } catch (const std::bad_alloc&) {
        BufferPool::instance().giveBack(buffer_);
        throw;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(buffer_->bytes.get()) + kHead;
    origin_ = buffer_->bytes.get() + (kPage - address % kPage) % kPage;
    // The search reads from the 64-byte boundary before the first block
    // and beyond the bytes read: what it reads there is never unset.
    std::memset(origin_, 0, kHead);
    std::memset(origin_ + kHead, 0, kReadSlack);
}

BlockReader::~BlockReader()
{
    BufferPool::instance().giveBack(buffer_);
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

BlockReader::Listed BlockReader::listedAhead(Search search, bool headers)
{
    if (!listed_ || (headers && !listedHeaders_)) {
        // From the 64-byte boundary at or before the next block (the
        // piece begins on a page) to the last position a full block tests.
        codeCount_ = 0;
        if (end_ - nextBlock_ >= kBlockSize) {
            const std::size_t from = nextBlock_ & ~std::size_t(63);
            const std::size_t limit = end_ - (kBlockSize - kTestedInFullBlock);
            codeCount_ = findStartCodes(search, origin_ + from, limit - from, headers, buffer_->codes.get());
            for (std::size_t k = 0; k < codeCount_; ++k)
                buffer_->codes[k] += static_cast<std::uint32_t>(from);
        }
        listed_ = true;
        listedHeaders_ = headers;
    }
    return {origin_, nextBlock_, end_, buffer_->codes.get(), codeCount_};
}

void BlockReader::walked(std::size_t last, std::size_t next)
{
    blockStart_ = last;
    blockEnd_ = blockStart_ + kBlockSize;
    nextBlock_ = next;
}

void BlockReader::fill()
{
    // What is left of the buffer (less than a block) moves in front of kHead;
    // the rest is read from there.
    listed_ = false;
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
    std::memset(origin_ + end_, 0, kReadSlack);
}

} // namespace mpegscan
