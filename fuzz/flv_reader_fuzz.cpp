// The FLV reader on any bytes: the whole as head and tail, and its halves.
#include <cstdint>
#include <span>

#include "header_facts_check.h"
#include "inspect/flv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> all(data, size);
    if (const auto f = readFlv(all, all)) {
        checkHeaderFacts(*f);
        FUZZ_CHECK(isFlv(all));
    }
    if (const auto f = readFlv(all.first(size / 2), all.last(size - size / 2)))
        checkHeaderFacts(*f);
    return 0;
}
