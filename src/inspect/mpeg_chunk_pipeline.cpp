#include "inspect/mpeg_chunk_pipeline.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mpegscan {
namespace {

// The last bytes of a piece that are searched with the next one: a code
// found is searched with all the bytes of a sequence header's test.
constexpr std::size_t kCarry = kHeaderBytes;
// A piece is read to a page boundary of the buffer, after room for the carry.
constexpr std::size_t kPage = 4096;
constexpr std::size_t kHead = 64;

} // namespace

ChunkPipeline::ChunkPipeline(platform::FileStream& file, std::int64_t size, const MpegScanSettings& settings,
                             Search search, const HelperReservation& helpers)
    : file_(file),
      span_(std::max(settings.chunkSize, kBlockSize)),
      piece_(std::max(settings.pieceSize, kBlockSize)),
      slowBytesPerSecond_(settings.slowBytesPerSecond),
      search_(search),
      count_(size <= 0 ? 0 : static_cast<std::size_t>((size - 1) / static_cast<std::int64_t>(span_)) + 1),
      slots_(std::size_t(helpers.count()) + 2)
{
    for (std::size_t k = 0; k < slots_.size(); ++k)
        slots_[k].turn = k;
    for (unsigned k = 0; k < helpers.count(); ++k) {
        {
            const std::lock_guard<std::mutex> lock(leftMutex_);
            ++working_;
        }
        try {
            HelperPool::instance().post([this](HelperWorkspace& workspace) { work(workspace); });
        } catch (const std::bad_alloc&) {
            // No memory to queue the job: the helpers already at work on
            // this pipeline must leave it before it is gone.
            {
                const std::lock_guard<std::mutex> lock(leftMutex_);
                --working_;
            }
            stopHelpers();
            throw;
        }
    }
}

ChunkPipeline::~ChunkPipeline()
{
    stopHelpers();
}

void ChunkPipeline::stopHelpers()
{
    stopping_ = true;
    for (Slot& slot : slots_) {
        // A helper that found no reason to stop under this lock is waiting
        // by the time it is taken, and hears the call.
        { const std::lock_guard<std::mutex> lock(slot.mutex); }
        slot.changed.notify_all();
    }
    { const std::lock_guard<std::mutex> lock(orderMutex_); }
    orderChanged_.notify_all();
    std::unique_lock<std::mutex> lock(leftMutex_);
    left_.wait(lock, [this] { return working_ == 0; });
}

const Chunk* ChunkPipeline::next(std::chrono::milliseconds patience, bool& late)
{
    late = false;
    if (handedOut_ > 0 && !givenBack_) {
        Slot& done = slots_[(handedOut_ - 1) % slots_.size()];
        {
            const std::lock_guard<std::mutex> lock(done.mutex);
            done.ready = false;
            done.turn += slots_.size();
        }
        done.changed.notify_all();
        givenBack_ = true;
    }
    if (handedOut_ == count_ || slots_.size() == 2)
        return nullptr;
    Slot& slot = slots_[handedOut_ % slots_.size()];
    std::unique_lock<std::mutex> lock(slot.mutex);
    if (patience.count() == 0) {
        slot.changed.wait(lock, [&slot] { return slot.ready; });
    } else if (!slot.changed.wait_for(lock, patience, [&slot] { return slot.ready; })) {
        late = true;
        return nullptr;
    }
    ++handedOut_;
    givenBack_ = false;
    return &slot.chunk;
}

void ChunkPipeline::work(HelperWorkspace& workspace)
{
    for (;;) {
        const std::size_t i = claimed_.fetch_add(1);
        if (i >= count_)
            break;
        Slot& slot = slots_[i % slots_.size()];
        {
            // The slot is free for chunk i once the walk has given back
            // the chunk it held before.
            std::unique_lock<std::mutex> lock(slot.mutex);
            slot.changed.wait(lock, [&] { return stopping_ || slot.turn == i; });
            if (stopping_)
                break;
        }
        fill(slot, i, workspace);
        {
            const std::lock_guard<std::mutex> lock(slot.mutex);
            slot.ready = true;
        }
        slot.changed.notify_all();
    }
    // The pipeline may be gone once the lock is given up.
    const std::lock_guard<std::mutex> lock(leftMutex_);
    --working_;
    left_.notify_all();
}

void ChunkPipeline::fill(Slot& slot, std::size_t index, HelperWorkspace& workspace)
{
    Chunk& c = slot.chunk;
    c.start = static_cast<std::int64_t>(index) * static_cast<std::int64_t>(span_);
    c.failed = false;
    slot.codes.clear();
    slot.headers.clear();
    slot.zeroRuns.clear();
    // Blocks beginning in the chunk reach a block beyond it; the positions
    // they test end kTestedInFullBlock into the last.
    const std::size_t wanted = span_ + kBlockSize;
    const std::size_t codeCap = span_ + kTestedInFullBlock;
    std::size_t total = 0;
    try {
        // The last piece takes the block beyond the chunk with it.
        const std::size_t most = piece_ + kBlockSize;
        if (workspace.buffer.size() < kPage + kHead + most + kReadSlack)
            workspace.buffer.assign(kPage + kHead + most + kReadSlack, 0);
        // Each list is sized on its own: memory that runs out after the
        // first leaves it sized, and the next chunk sizes the other.
        if (workspace.codes.size() < most + kCarry + 2)
            workspace.codes.assign(most + kCarry + 2, 0);
        if (workspace.runs.size() < most + kCarry + 2)
            workspace.runs.assign(most + kCarry + 2, 0);
        const auto address = reinterpret_cast<std::uintptr_t>(workspace.buffer.data()) + kHead;
        std::uint8_t* origin = workspace.buffer.data() + kHead + (kPage - address % kPage) % kPage;
        std::size_t carried = 0;
        while (total < wanted) {
            if (stopping_ || (inTurn_ && !awaitReadTurn(index)))
                break; // nobody takes this chunk any more
            std::size_t ask = std::min(piece_, wanted - total);
            if (wanted - total - ask <= kBlockSize)
                ask = wanted - total;
            const auto began = std::chrono::steady_clock::now();
            const std::size_t got = file_.readAt(c.start + static_cast<std::int64_t>(total), origin, ask);
            noteReadTime(got, std::chrono::steady_clock::now() - began);
            const bool last = got < ask || total + got == wanted;
            std::memset(origin + got, 0, kReadSlack);
            const std::uint8_t* data = origin - carried;
            const std::size_t have = carried + got;
            const std::size_t base = total - carried; // the chunk offset of data[0]
            const std::size_t keep = last ? 0 : kCarry;
            const std::size_t zeroEnd = have < keep + 3 ? 0 : (last ? have - 2 : have - keep);
            std::size_t codeEnd = have < keep + 4 ? 0 : (last ? have - 3 : have - keep);
            codeEnd = std::min(codeEnd, codeCap > base ? codeCap - base : 0);
            codeEnd = std::min(codeEnd, zeroEnd);
            const FoundInPiece n =
                findCodesAndZeroRuns(search_, data, codeEnd, zeroEnd, workspace.codes.data(), workspace.runs.data());
            for (std::size_t k = 0; k < n.codes; ++k) {
                const std::uint32_t at = workspace.codes[k];
                auto offset = static_cast<std::uint32_t>(base + at);
                if (data[at + 3] == 0xB3) {
                    HeaderBytes h;
                    std::memcpy(h.bytes, data + at, kHeaderBytes);
                    slot.headers.push_back(h);
                    offset |= kHeaderCode;
                }
                slot.codes.push_back(offset);
            }
            for (std::size_t k = 0; k < n.runs; ++k) {
                const auto begin = static_cast<std::uint32_t>(base + workspace.runs[2 * k]);
                const auto end = static_cast<std::uint32_t>(base + workspace.runs[2 * k + 1]);
                if (!slot.zeroRuns.empty() && slot.zeroRuns.back() == begin)
                    slot.zeroRuns.back() = end; // one run across the seam of two pieces
                else {
                    slot.zeroRuns.push_back(begin);
                    slot.zeroRuns.push_back(end);
                }
            }
            total += got;
            if (last)
                break;
            std::memmove(origin - kCarry, data + have - kCarry, kCarry);
            carried = kCarry;
        }
    } catch (...) {
        // A failed read or a full memory: the walk reads from here itself,
        // where the failure, if it lasts, is raised at its block.
        c.failed = true;
    }
    if (c.failed) {
        total = 0;
        slot.codes.clear();
        slot.headers.clear();
        slot.zeroRuns.clear();
    }
    readEnded(slot, index);
    c.bytes.size = total;
    c.bytes.codes = slot.codes.data();
    c.bytes.codeCount = slot.codes.size();
    c.bytes.headers = slot.headers.data();
    c.bytes.zeroRuns = slot.zeroRuns.data();
    c.bytes.zeroRunCount = slot.zeroRuns.size() / 2;
}

bool ChunkPipeline::awaitReadTurn(std::size_t index)
{
    std::unique_lock<std::mutex> lock(orderMutex_);
    orderChanged_.wait(lock, [&] { return stopping_ || nextToRead_ >= index; });
    return !stopping_;
}

void ChunkPipeline::readEnded(Slot& slot, std::size_t index)
{
    {
        const std::lock_guard<std::mutex> lock(orderMutex_);
        slot.readChunk = index;
        while (nextToRead_ < count_ && slots_[nextToRead_ % slots_.size()].readChunk == nextToRead_)
            ++nextToRead_;
    }
    orderChanged_.notify_all();
}

void ChunkPipeline::noteReadTime(std::size_t bytes, std::chrono::steady_clock::duration took)
{
    if (inTurn_ || bytes == 0)
        return;
    // A busy machine makes a read slow now and then; a slow medium makes
    // most of them slow.
    const double seconds = std::chrono::duration<double>(took).count();
    if (seconds * slowBytesPerSecond_ < static_cast<double>(bytes)) {
        fastReads_.fetch_add(1);
        return;
    }
    const int slow = slowReads_.fetch_add(1) + 1;
    if (slow >= 3 && slow > fastReads_.load())
        inTurn_ = true;
}

} // namespace mpegscan
