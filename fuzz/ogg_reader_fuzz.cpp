// The Ogg reader on any bytes: the whole as head and tail, and its halves,
// once as they are and once with the checksum of every page that fits set
// right, so that the fuzzer's changes reach what lies behind the checksum.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "header_facts_check.h"
#include "inspect/crc32_msb.h"
#include "inspect/ogg_reader.h"

namespace {

void read(std::span<const std::uint8_t> all)
{
    if (const auto f = readOgg(all, all)) {
        checkHeaderFacts(*f);
        FUZZ_CHECK(isOgg(all));
    }
    if (const auto f = readOgg(all.first(all.size() / 2), all.last(all.size() - all.size() / 2)))
        checkHeaderFacts(*f);
}

std::vector<std::uint8_t> withChecksums(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> b(data, data + size);
    for (std::size_t at = 0; at + 27 <= size; ++at) {
        if (std::memcmp(b.data() + at, "OggS", 4) != 0 || at + 27 + b[at + 26] > size)
            continue;
        std::size_t page = 27 + b[at + 26];
        for (std::size_t i = 0; i < b[at + 26]; ++i)
            page += b[at + 27 + i];
        if (at + page > size)
            continue;
        std::memset(b.data() + at + 22, 0, 4);
        const std::uint32_t crc = crc32Msb(b.data() + at, page, 0);
        for (int i = 0; i < 4; ++i)
            b[at + 22 + std::size_t(i)] = std::uint8_t(crc >> (8 * i));
    }
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    read({data, size});
    read(withChecksums(data, size));
    return 0;
}
