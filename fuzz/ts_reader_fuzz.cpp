// The transport stream reader on any bytes: the head and the tail are the
// input's two halves, overlapping by a packet so that either may begin
// in the middle of one.
#include <algorithm>
#include <cstdint>
#include <span>

#include "header_facts_check.h"
#include "inspect/h26x_sps.h"
#include "inspect/ts_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> all(data, size);
    const std::size_t half = size / 2;
    if (const auto ts = readTransportStream(all.first(std::min(size, half + 188)), all.last(size - half))) {
        checkHeaderFacts(ts->facts);
        FUZZ_CHECK(ts->facts.seconds == -1.0 || ts->facts.seconds >= 0);
    }
    if (const auto ts = readTransportStream(all, all))
        checkHeaderFacts(ts->facts);
    // The parameter sets on their own, as a transport stream's video or an
    // FLV's decoder configuration hands them over.
    for (const auto& sps : {parseH264Sps(data, size), parseHevcSps(data, size)})
        if (sps)
            FUZZ_CHECK(sps->width > 0 && sps->height > 0 && std::isfinite(sps->fps) && sps->fps >= 0);
    return 0;
}
