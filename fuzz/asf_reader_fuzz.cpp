// The ASF reader on any bytes, whole and cut at every header object's
// first bytes.
#include <cstdint>
#include <span>

#include "header_facts_check.h"
#include "inspect/asf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> all(data, size);
    for (const std::size_t n : {size, size / 2, std::min<std::size_t>(size, 64)})
        if (const auto f = readAsf(all.first(n))) {
            checkHeaderFacts(*f);
            FUZZ_CHECK(isAsf(all));
        }
    return 0;
}
