#pragma once
// Reads a film in chunks on helper threads and finds the start codes in
// each, while the scan's own thread walks the blocks through the chunks in
// file order. A helper reads its chunk in pieces into a buffer of its own
// that stays in its processor's cache and searches each piece right after
// the read, so the copy and the search touch every byte once while it is
// there; a chunk keeps only what the search found. The helpers work at most
// a few chunks ahead of the walk, stop after their current piece when the
// walk ends early (Escape, the first header, a closed window), and read
// one piece at a time in file order on a medium that proves slow.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "inspect/mpeg_block_walk.h"
#include "inspect/mpeg_helper_pool.h"
#include "inspect/mpeg_scan_settings.h"
#include "platform/base/file_stream.h"

namespace mpegscan {

// One chunk: the blocks that begin at file positions [start, start + span)
// lie whole in what was searched of it, as far as the file reaches.
struct Chunk {
    std::int64_t start = 0;
    bool failed = false; // the read or the search failed: the walk reads on itself
    SearchedBytes bytes;
};

class ChunkPipeline {
public:
    // Chunks of the settings' size over the first size bytes of the file,
    // on the helpers reserved, searched with the given build; the file must
    // read at positions.
    ChunkPipeline(platform::FileStream& file, std::int64_t size, const MpegScanSettings& settings, Search search,
                  const HelperReservation& helpers);
    // Stops the helpers and waits until each has left its current read.
    ~ChunkPipeline();
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    std::size_t span() const { return span_; }

    // The next chunk in file order, once it is read and searched; nullptr
    // after the last. The chunk returned before is given back to the
    // helpers. With a patience, returns nullptr and sets late when the
    // chunk is not ready within it; it may be asked for again.
    const Chunk* next(std::chrono::milliseconds patience, bool& late);
    const Chunk* next()
    {
        bool late = false;
        return next(std::chrono::milliseconds(0), late);
    }

    // Whether the helpers found the medium slow and read in turn.
    bool readsInTurn() const { return inTurn_; }

private:
    struct Slot {
        Chunk chunk;
        std::vector<std::uint32_t> codes;
        std::vector<HeaderBytes> headers;
        std::vector<std::uint32_t> zeroRuns;
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t turn = 0; // the chunk it takes next
        bool ready = false;   // it holds chunk `turn`, read and searched
        std::size_t readChunk = SIZE_MAX; // the last chunk whose reads ended in it (under orderMutex_)
    };

    // The destructor's work, also done by a constructor that fails after
    // some helpers took their jobs.
    void stopHelpers();
    void work(HelperWorkspace& workspace);
    void fill(Slot& slot, std::size_t index, HelperWorkspace& workspace);
    bool awaitReadTurn(std::size_t index);
    void readEnded(Slot& slot, std::size_t index);
    void noteReadTime(std::size_t bytes, std::chrono::steady_clock::duration took);

    platform::FileStream& file_;
    std::size_t span_;
    std::size_t piece_;
    double slowBytesPerSecond_;
    Search search_;
    std::size_t count_;
    std::vector<Slot> slots_; // a ring: chunk i goes to slot i % size
    std::atomic<std::size_t> claimed_{0}; // chunks a helper has taken
    std::atomic<bool> stopping_{false};
    std::size_t handedOut_ = 0; // chunks next() has returned
    bool givenBack_ = true;     // the last of them is back with the helpers

    // The helpers that have not left yet.
    std::mutex leftMutex_;
    std::condition_variable left_;
    unsigned working_ = 0;

    // Slow reads, and the reads in turn that follow them.
    std::atomic<int> slowReads_{0};
    std::atomic<int> fastReads_{0};
    std::atomic<bool> inTurn_{false};
    std::mutex orderMutex_;
    std::condition_variable orderChanged_;
    std::size_t nextToRead_ = 0; // the first chunk not read to its end
};

} // namespace mpegscan
