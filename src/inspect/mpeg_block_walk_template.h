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
//   static bool blockHint(const std::uint8_t* b, bool picturesOnly);
// false only when no position of [0, 500) of the block at b can begin such
// a code: no pair 01 00 (or, unless picturesOnly, 01 B3) starts at b[2] to
// b[501]. It may read up to 579 bytes from b. And
//   static bool codeHint(const std::uint8_t* b, bool picturesOnly);
// the same for whole codes: false only when no position of [0, 500)
// begins 00 00 01 00 (or, unless picturesOnly, 00 00 01 B3). It may read
// up to 579 bytes from b. In a DVD film about one block in four holds the
// pair 01 00 but one in fifty a picture's code, so the walk asks
// codeHint() after the cheaper blockHint() and before testing positions.
// And
//   static std::uint64_t zeroTriples(const std::uint8_t* p);
// whose bit i is set when p[i], p[i+1] and p[i+2] are 00. It may read up
// to 66 bytes from p. And
//   static std::uint64_t codesAndZeros(const std::uint8_t* p, std::uint64_t& zeros);
// which gives at(p, false) and sets zeros to zeroTriples(p), from the same
// loads.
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

template <class Mask>
inline WalkResult walkBlocks(const std::uint8_t* data, std::size_t size, std::size_t maxBlocks, ScanState& state)
{
    WalkResult r;
    std::size_t s = 0;
    while (r.blocks < maxBlocks && size - s >= kBlockSize) {
        const std::uint8_t* b = data + s;
        ++r.blocks;
        r.lastBlock = s;
        const bool accepted =
            Mask::blockHint(b, state.headerFound) && Mask::codeHint(b, state.headerFound) &&
            testPositions<Mask>(b, kTestedInFullBlock, state);
        // Most blocks do not end in three zero bytes; keeping that the
        // branch's likely way lets the next block's loads start at once.
        if (__builtin_expect((b[509] | b[510] | b[511]) != 0, 1))
            s += kBlockSize;
        else
            s += kBlockSize - 3;
        if (accepted) {
            r.headerAccepted = true;
            break;
        }
    }
    r.nextBlock = r.blocks == 0 ? 0 : s;
    return r;
}

// One pass over the bytes for both lists: the offsets x < codeLimit at
// which data holds 00 00 01 00 or 00 00 01 B3, to codes in ascending order
// (at most codeLimit / 3 + 1, since two such codes lie at least 3 bytes
// apart), and the runs of positions x < zeroLimit at which data[x..x+2] are
// all zero, to runs as pairs of offsets [begin, end) in ascending order (at
// most zeroLimit / 2 + 1 pairs). codeLimit <= zeroLimit. Reads up to
// zeroLimit + 67 bytes.
template <class Mask>
inline FoundInPiece collectCodesAndZeroRuns(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                            std::uint32_t* codes, std::uint32_t* runs)
{
    FoundInPiece n;
    bool open = false;
    for (std::size_t c = 0; c < zeroLimit; c += 64) {
        std::uint64_t t;
        std::uint64_t m = Mask::codesAndZeros(data + c, t);
        if (c >= codeLimit)
            m = 0;
        else if (codeLimit - c < 64)
            m &= (std::uint64_t(1) << (codeLimit - c)) - 1;
        if (zeroLimit - c < 64)
            t &= (std::uint64_t(1) << (zeroLimit - c)) - 1;
        while (m != 0) {
            codes[n.codes++] = static_cast<std::uint32_t>(c + static_cast<std::size_t>(__builtin_ctzll(m)));
            m &= m - 1;
        }
        if (t == (open ? ~std::uint64_t(0) : 0))
            continue;
        // Where a run begins or ends, in order: they alternate.
        const std::uint64_t before = t << 1 | (open ? 1 : 0);
        for (std::uint64_t edges = t ^ before; edges != 0; edges &= edges - 1) {
            const auto at = static_cast<std::uint32_t>(c + static_cast<std::size_t>(__builtin_ctzll(edges)));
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
