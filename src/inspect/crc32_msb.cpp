/*
 * Computes a 32-bit CRC, most significant bit first, one table lookup per byte.
 */
#include "inspect/crc32_msb.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        // The byte enters at the top; entry 1 shifts out its bit on the eighth step and becomes
        // 0x04C11DB7.
        std::uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k)
            c = c & 0x80000000u ? c << 1 ^ 0x04C11DB7u : c << 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

} // namespace

// There is no final inversion, so a result passed as `start` continues the sum over the next
// block.
std::uint32_t crc32Msb(const std::uint8_t* data, std::size_t size, std::uint32_t start)
{
    std::uint32_t c = start;
    for (std::size_t i = 0; i < size; ++i)
        c = c << 8 ^ kTable[(c >> 24 ^ data[i]) & 0xff];
    return c;
}
