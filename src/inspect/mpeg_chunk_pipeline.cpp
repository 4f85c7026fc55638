#include "inspect/mpeg_chunk_pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>

namespace mpegscan {
namespace {

// The start codes and the runs of zero bytes are found in pieces of this
// size, which stay in the processor's nearest cache between the two
// searches, into a buffer of the most a piece can hold, and appended to the
// chunk's lists from there.
constexpr std::size_t kSearchPiece = 16384;
constexpr std::size_t kFoundInPiece = kSearchPiece + 2;

std::atomic<unsigned> g_allowance{0};
std::atomic<unsigned> g_helpersInUse{0};

unsigned defaultAllowance()
{
    const unsigned processors = std::thread::hardware_concurrency();
    return processors <= 1 ? 0 : std::min(processors - 1, 8u);
}

} // namespace

ChunkPipeline::ChunkPipeline(platform::FileStream& file, std::int64_t size, std::size_t span, unsigned helpers)
    : file_(file),
      span_(std::max(span, kBlockSize)),
      count_(size <= 0 ? 0 : static_cast<std::size_t>((size - 1) / static_cast<std::int64_t>(span_)) + 1),
      slots_(std::size_t(helpers) + 2)
{
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        slots_[k].bytes.reset(new std::uint8_t[span_ + kBlockSize + kReadSlack]);
        slots_[k].found.reset(new std::uint32_t[kFoundInPiece]);
        slots_[k].turn = k;
    }
    for (unsigned k = 0; k < helpers; ++k) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break; // the chunks are shared by the helpers that did start
        }
    }
}

ChunkPipeline::~ChunkPipeline()
{
    stopping_ = true;
    for (Slot& slot : slots_) {
        // A helper that found no reason to stop under this lock is waiting
        // by the time it is taken, and hears the call.
        { const std::lock_guard<std::mutex> lock(slot.mutex); }
        slot.changed.notify_all();
    }
    for (std::thread& t : threads_)
        t.join();
}

const Chunk* ChunkPipeline::next()
{
    if (handedOut_ > 0) {
        Slot& done = slots_[(handedOut_ - 1) % slots_.size()];
        {
            const std::lock_guard<std::mutex> lock(done.mutex);
            done.ready = false;
            done.turn += slots_.size();
        }
        done.changed.notify_all();
    }
    if (handedOut_ == count_ || threads_.empty())
        return nullptr;
    Slot& slot = slots_[handedOut_ % slots_.size()];
    std::unique_lock<std::mutex> lock(slot.mutex);
    slot.changed.wait(lock, [&slot] { return slot.ready; });
    ++handedOut_;
    return &slot.chunk;
}

void ChunkPipeline::work()
{
    for (;;) {
        const std::size_t i = claimed_.fetch_add(1);
        if (i >= count_)
            return;
        Slot& slot = slots_[i % slots_.size()];
        {
            // The slot is free for chunk i once the walk has given back
            // the chunk it held before.
            std::unique_lock<std::mutex> lock(slot.mutex);
            slot.changed.wait(lock, [&] { return stopping_ || slot.turn == i; });
            if (stopping_)
                return;
        }
        fill(slot, static_cast<std::int64_t>(i) * static_cast<std::int64_t>(span_));
        {
            const std::lock_guard<std::mutex> lock(slot.mutex);
            slot.ready = true;
        }
        slot.changed.notify_all();
    }
}

void ChunkPipeline::fill(Slot& slot, std::int64_t start)
{
    Chunk& c = slot.chunk;
    c.start = start;
    c.failed = false;
    slot.codes.clear();
    slot.zeroRuns.clear();
    std::uint8_t* data = slot.bytes.get();
    std::uint32_t* found = slot.found.get();
    std::size_t got = 0;
    try {
        got = file_.readAt(start, data, span_ + kBlockSize);
        std::memset(data + got, 0, kReadSlack);
        // Every position a block beginning in the chunk tests, as far as
        // the bytes read hold a code's four bytes; and every end of three
        // bytes they hold.
        const std::size_t codeLimit = got < 4 ? 0 : std::min(got - 3, span_ + kTestedInFullBlock);
        const std::size_t zeroLimit = got < 3 ? 0 : got - 2;
        for (std::size_t at = 0; at < std::max(codeLimit, zeroLimit); at += kSearchPiece) {
            if (at < codeLimit) {
                const std::size_t n = findStartCodes(data + at, std::min(kSearchPiece, codeLimit - at), found);
                for (std::size_t k = 0; k < n; ++k)
                    slot.codes.push_back(static_cast<std::uint32_t>(at + found[k]));
            }
            if (at < zeroLimit) {
                const std::size_t n = findZeroTriples(data + at, std::min(kSearchPiece, zeroLimit - at), found);
                // A run across the seam of two pieces stays two runs.
                for (std::size_t k = 0; k < 2 * n; ++k)
                    slot.zeroRuns.push_back(static_cast<std::uint32_t>(at + found[k]));
            }
        }
    } catch (...) {
        // A failed read or a full memory: the walk reads from here itself,
        // where the failure, if it lasts, is raised at its block.
        c.failed = true;
        got = 0;
    }
    c.bytes.data = data;
    c.bytes.size = got;
    c.bytes.codes = slot.codes.data();
    c.bytes.codeCount = slot.codes.size();
    c.bytes.zeroRuns = slot.zeroRuns.data();
    c.bytes.zeroRunCount = slot.zeroRuns.size() / 2;
}

HelperReservation::HelperReservation(unsigned wanted) : count_(0)
{
    const unsigned allowance = helperAllowance();
    unsigned used = g_helpersInUse.load();
    for (;;) {
        const unsigned take = used >= allowance ? 0 : std::min(wanted, allowance - used);
        if (take == 0 || g_helpersInUse.compare_exchange_weak(used, used + take)) {
            count_ = take;
            return;
        }
    }
}

HelperReservation::~HelperReservation()
{
    g_helpersInUse.fetch_sub(count_);
}

unsigned helperAllowance()
{
    const unsigned set = g_allowance.load();
    return set != 0 ? set : defaultAllowance();
}

void setHelperAllowance(unsigned helpers)
{
    g_allowance = helpers;
}

} // namespace mpegscan
