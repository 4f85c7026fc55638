#pragma once
// What every header reader's facts must be, whatever the bytes: sizes and
// rates in range, a length that is a number, counts that are counts.
#include <cmath>

#include "fuzz_support.h"
#include "inspect/header_facts.h"

inline void checkHeaderFacts(const HeaderFacts& f)
{
    FUZZ_CHECK(f.width >= 0 && f.height >= 0);
    FUZZ_CHECK(std::isfinite(f.fps) && f.fps >= 0);
    FUZZ_CHECK(std::isfinite(f.seconds));
    FUZZ_CHECK(f.audioStreams >= -1);
    FUZZ_CHECK(f.audioStreams > 0 || f.audioCodec.empty());
    FUZZ_CHECK(f.audioTag >= -1 && f.audioTag <= 0xffff);
}
