#pragma once
// Reads a film in chunks on helper threads and finds the start codes in
// each, while the scan's own thread walks the blocks through the chunks in
// file order. The helpers work at most a few chunks ahead of the walk, so
// the memory held stays the same however large the film is, and stop
// within a chunk when the walk ends early (Escape, the first header).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "inspect/mpeg_block_walk.h"
#include "platform/base/file_stream.h"

namespace mpegscan {

// One chunk: the blocks that begin at file positions [start, start + span)
// lie whole in its bytes, as far as the file reaches.
struct Chunk {
    std::int64_t start = 0;
    bool failed = false; // the read or the search failed: the walk reads on itself
    SearchedBytes bytes;
};

class ChunkPipeline {
public:
    // Chunks of span bytes (at least a block) over the first size bytes of
    // the file, on up to helpers threads; the file must read at positions.
    ChunkPipeline(platform::FileStream& file, std::int64_t size, std::size_t span, unsigned helpers);
    // Stops the helpers and waits for them.
    ~ChunkPipeline();
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    // The helper threads that could be started (the system may refuse).
    std::size_t helpers() const { return threads_.size(); }
    std::size_t span() const { return span_; }

    // The next chunk in file order, once it is read and searched; nullptr
    // after the last. The chunk returned before is given back to the helpers.
    const Chunk* next();

private:
    // Each slot has its own lock, so that handing a chunk on wakes only the
    // thread waiting for it.
    struct Slot {
        Chunk chunk;
        std::unique_ptr<std::uint8_t[]> bytes;
        std::unique_ptr<std::uint32_t[]> found; // what the search of one piece finds
        std::vector<std::uint32_t> codes;
        std::vector<std::uint32_t> zeroRuns;
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t turn = 0; // the chunk it takes next
        bool ready = false;   // it holds chunk `turn`, read and searched
    };

    void work();
    void fill(Slot& slot, std::int64_t start);

    platform::FileStream& file_;
    std::size_t span_;
    std::size_t count_;
    std::vector<Slot> slots_; // a ring: chunk i goes to slot i % size
    std::atomic<std::size_t> claimed_{0}; // chunks a helper has taken
    std::atomic<bool> stopping_{false};
    std::size_t handedOut_ = 0; // chunks next() has returned
    std::vector<std::thread> threads_;
};

// Helper threads are shared by all the scans of the process (the checker
// runs several at once): a scan reserves what is free of the process's
// allowance and gives it back when it ends.
class HelperReservation {
public:
    explicit HelperReservation(unsigned wanted);
    ~HelperReservation();
    HelperReservation(const HelperReservation&) = delete;
    HelperReservation& operator=(const HelperReservation&) = delete;
    unsigned count() const { return count_; }

private:
    unsigned count_;
};

// How many helper threads all scans together may use: one fewer than the
// processors, at most 8, unless set (0 restores that). Set it only while
// no scan runs.
unsigned helperAllowance();
void setHelperAllowance(unsigned helpers);

} // namespace mpegscan
