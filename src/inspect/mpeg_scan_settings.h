#pragma once
// How the MPEG scan reads and when it processes events: the tuning values,
// with their defaults here and nowhere else. A scan is given them by its
// host (ScanProgress::scanSettings()), so a test that wants small pieces,
// scripted event rounds or a given number of helpers sets them for its own
// scans only.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "inspect/mpeg_block_walk.h"

struct MpegScanSettings {
    // The scan's own reads: a buffer that stays in the processor's cache
    // between the read and the walk, and a read short enough that Escape is
    // heard soon on a slow medium too. At least a block.
    std::size_t readSize = std::size_t(1) << 18;
    // 0: pending events are processed when a few milliseconds have passed;
    // n: after every n-th block, so scripted events land on the same block
    // every run (no rounds then while a chunk is awaited).
    std::size_t eventRoundsEvery = 0;

    // Films from smallestHelpedFilm bytes on are read and searched on
    // helper threads, wantedHelpers for one film, when at least
    // fewestHelpers are free of the allowance of all scans together (0:
    // one per processor the process may use, at most 8, none on one);
    // below that size handing chunks round costs more than it saves, and
    // one helper alone is slower than the scan's own thread.
    std::int64_t smallestHelpedFilm = std::int64_t(32) << 20;
    unsigned wantedHelpers = 8;
    unsigned fewestHelpers = 2;
    unsigned helperAllowance = 0;
    // A helper's chunk (at least a block) and the piece it reads at a time
    // into a buffer that stays in its cache (at least a block). A read and
    // a chunk handed on cost more on Windows (under Wine each a round to its
    // server), so there both are larger; the pieces still short enough on a
    // slow medium.
#ifdef _WIN32
    std::size_t chunkSize = std::size_t(1) << 22;
    std::size_t pieceSize = std::size_t(1) << 19;
#else
    std::size_t chunkSize = std::size_t(1) << 20;
    std::size_t pieceSize = std::size_t(1) << 17;
#endif
    // Reads slower than this mark the medium slow (a network share, a USB
    // stick): once three are, and more than are not, the helpers read one
    // piece at a time, in order.
    double slowBytesPerSecond = 8e6;

    // The build of the start-code search; the fastest the processor has
    // when unset.
    std::optional<mpegscan::Search> search;
};
