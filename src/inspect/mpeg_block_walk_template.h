#pragma once
// The block walk over a start-code mask, included once by each file that
// builds it for an instruction set. Everything here has internal linkage
// and calls nothing outside this file, so code built for a wider
// instruction set never stands in for the baseline one at link time.
//
// A Mask type provides
//   static std::uint64_t at(const std::uint8_t* p, bool picturesOnly);
// whose bit i is set when p[i..i+2] is 00 00 01 and p[i+3] is 00 (a
// picture) or, unless picturesOnly, B3 (a sequence header). It may read up
// to 67 bytes from p. And
//   template <bool kHeaders> static bool tripleHint(const std::uint8_t* p);
// false only when no triple 00 01 00 (or, with kHeaders, 00 01 B3) begins
// at p[0] to p[63]: the tail of every code that counts, and in a film
// hardly anywhere else (slices are 00 00 01 01 to AF), so it can be asked
// branch by branch for 64 positions at a time. It may read up to 66 bytes
// from p. And
//   static bool tripleOrZerosHint(const std::uint8_t* p);
// false only when neither such a triple (headers included) nor three zero
// bytes begin at p[0] to p[63]. It may read up to 66 bytes from p. And
//   static std::uint64_t zeroTriples(const std::uint8_t* p);
// whose bit i is set when p[i], p[i+1] and p[i+2] are 00. It may read up
// to 66 bytes from p.
#include <cstddef>
#include <cstdint>

#include "inspect/mpeg_block_walk.h"

namespace mpegscan {
namespace {

inline bool sizeInRange(std::int32_t v, std::int32_t multiple)
{
    return v >= 16 && v <= 2048 && v % multiple == 0;
}

inline int sizeCheck(std::int32_t width, std::int32_t height)
{
    return (sizeInRange(width, 16) ? 1 : 0) + (sizeInRange(height, 8) ? 2 : 0);
}

inline double rateForCode(int code)
{
    constexpr double kRates[16] = {0, 23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 0, 0, 0, 0, 0, 0, 0};
    return code >= 0 && code < 16 ? kRates[code] : 0.0;
}

// The sequence header whose start code begins at h: whether it is accepted.
// A header with its marker bit set leaves its picture size in the state
// (0 x 0 when the size is not plausible) even when it is not accepted.
inline bool examineHeader(const std::uint8_t* h, ScanState& state)
{
    if ((h[10] & 0x20) == 0)
        return false;
    state.width = h[4] * 16 + (h[5] >> 4);
    state.height = (h[5] & 0x0F) * 256 + h[6];
    if (sizeCheck(state.width, state.height) != 3) {
        state.width = 0;
        state.height = 0;
        return false;
    }
    state.fps = rateForCode(h[7] & 0x0F);
    if (state.fps == 0)
        return false;
    state.headerFound = true;
    return true;
}

inline void countPicture(ScanState& state)
{
    state.frames = static_cast<std::int32_t>(static_cast<std::uint32_t>(state.frames) + 1u);
}

// The start code at b[x] (00 00 01 then 00 or B3): how many positions it
// passes over, 0 when it changes nothing.
inline std::size_t startCode(const std::uint8_t* b, std::size_t x, ScanState& state)
{
    if (b[x + 3] == 0) {
        countPicture(state);
        return 8;
    }
    if (b[x + 3] == 0xB3 && !state.headerFound && examineHeader(b + x, state))
        return 12;
    return 0;
}

// A listed start code: a picture (no header bytes) or a sequence header
// with its bytes; how many positions it passes over, as startCode().
inline std::size_t listedStartCode(const HeaderBytes* header, ScanState& state)
{
    if (header == nullptr) {
        countPicture(state);
        return 8;
    }
    if (!state.headerFound && examineHeader(header->bytes, state))
        return 12;
    return 0;
}

// Tests positions [0, limit) of the block at b. Returns whether a header
// was accepted; when the state asks to stop there, nothing after it is tested.
template <class Mask>
inline bool testPositions(const std::uint8_t* b, std::size_t limit, ScanState& state)
{
    bool accepted = false;
    std::size_t resume = 0; // positions before it are passed over
    for (std::size_t c = 0; c < limit; c += 64) {
        std::uint64_t m = Mask::at(b + c, state.headerFound);
        if (limit - c < 64)
            m &= (std::uint64_t(1) << (limit - c)) - 1;
        while (m != 0) {
            const std::size_t x = c + static_cast<std::size_t>(__builtin_ctzll(m));
            m &= m - 1;
            if (x < resume)
                continue;
            const bool wasFound = state.headerFound;
            const std::size_t step = startCode(b, x, state);
            resume = x + step;
            if (state.headerFound != wasFound) {
                accepted = true;
                if (state.stopAtHeader)
                    return true;
            }
        }
    }
    return accepted;
}

// The offsets x < limit at which data holds a picture's code (and with
// kHeaders a sequence header's), ascending. A triple found at [k, k + 64)
// is the tail of a code at [k - 1, k + 63), which the exact mask then
// tells. Reads up to limit + 67 bytes.
template <class Mask, bool kHeaders>
inline std::size_t collectStartCodes(const std::uint8_t* data, std::size_t limit, std::uint32_t* codes)
{
    std::size_t n = 0;
    for (std::size_t k = 0; k <= limit; k += 64) {
        if (__builtin_expect(!Mask::template tripleHint<kHeaders>(data + k), 1))
            continue;
        const std::size_t base = k == 0 ? 0 : k - 1;
        std::uint64_t m = Mask::at(data + base, !kHeaders);
        if (k == 0)
            m &= ~(std::uint64_t(1) << 63); // the next group's first position
        if (limit - base < 64)
            m &= (std::uint64_t(1) << (limit - base)) - 1;
        for (; m != 0; m &= m - 1)
            codes[n++] = static_cast<std::uint32_t>(base + static_cast<std::size_t>(__builtin_ctzll(m)));
    }
    return n;
}

// One pass over the bytes for both lists: the offsets x < codeLimit at
// which data holds 00 00 01 00 or 00 00 01 B3, to codes in ascending order
// (at most codeLimit / 3 + 1, since two such codes lie at least 3 bytes
// apart), and the runs of positions x < zeroLimit at which data[x..x+2] are
// all zero, to runs as pairs of offsets [begin, end) in ascending order (at
// most zeroLimit / 2 + 1 pairs). codeLimit <= zeroLimit. Most groups of 64
// positions hold neither and cost one hint; the codes of a group are
// those at [k - 1, k + 63), as in collectStartCodes(). Reads up to
// zeroLimit + 67 bytes.
template <class Mask>
inline FoundInPiece collectCodesAndZeroRuns(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                            std::uint32_t* codes, std::uint32_t* runs)
{
    FoundInPiece n;
    bool open = false;
    for (std::size_t k = 0; k <= zeroLimit; k += 64) {
        if (__builtin_expect(!Mask::tripleOrZerosHint(data + k), 1)) {
            if (open) {
                runs[2 * n.runs++ + 1] = static_cast<std::uint32_t>(k);
                open = false;
            }
            continue;
        }
        if (k <= codeLimit) {
            const std::size_t base = k == 0 ? 0 : k - 1;
            std::uint64_t m = Mask::at(data + base, false);
            if (k == 0)
                m &= ~(std::uint64_t(1) << 63);
            if (codeLimit - base < 64)
                m &= (std::uint64_t(1) << (codeLimit - base)) - 1;
            for (; m != 0; m &= m - 1)
                codes[n.codes++] = static_cast<std::uint32_t>(base + static_cast<std::size_t>(__builtin_ctzll(m)));
        }
        std::uint64_t t = Mask::zeroTriples(data + k);
        if (zeroLimit - k < 64)
            t &= (std::uint64_t(1) << (zeroLimit - k)) - 1;
        if (t == (open ? ~std::uint64_t(0) : 0))
            continue;
        // Where a run begins or ends, in order: they alternate.
        const std::uint64_t before = t << 1 | (open ? 1 : 0);
        for (std::uint64_t edges = t ^ before; edges != 0; edges &= edges - 1) {
            const auto at = static_cast<std::uint32_t>(k + static_cast<std::size_t>(__builtin_ctzll(edges)));
            runs[2 * n.runs + (open ? 1 : 0)] = at;
            if (open)
                ++n.runs;
            open = !open;
        }
    }
    if (open)
        runs[2 * n.runs++ + 1] = static_cast<std::uint32_t>(zeroLimit);
    return n;
}

template <class Mask>
inline bool testOneBlock(const std::uint8_t* b, std::size_t got, bool firstPositionOnly, ScanState& state)
{
    if (got <= 12)
        return false;
    if (!firstPositionOnly)
        return testPositions<Mask>(b, got - 12, state);
    if (b[0] != 0 || b[1] != 0 || b[2] != 1)
        return false;
    const bool wasFound = state.headerFound;
    startCode(b, 0, state);
    return state.headerFound != wasFound;
}

} // namespace
} // namespace mpegscan
