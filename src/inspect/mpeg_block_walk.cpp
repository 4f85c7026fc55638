// The start-code search without vector instructions, the choice among the
// builds for each instruction set by what the processor has, and the block
// walks over what a search found.
#include "inspect/mpeg_block_walk.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "inspect/mpeg_block_walk_template.h"
#include "inspect/start_code_masks.h"

namespace mpegscan {
namespace {

// Eight bytes at a time: a word with no byte 01 where p[i+2] would be has
// no start code, which is most words; the others are tested byte by byte.
struct PortableMask {
    static std::uint64_t at(const std::uint8_t* p, bool picturesOnly)
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        std::uint64_t mask = 0;
        for (int w = 0; w < 64; w += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + w + 2, sizeof word);
            const std::uint64_t x = word ^ kOnes; // a zero byte where a byte is 01
            if (((x - kOnes) & ~x & kHigh) == 0)
                continue;
            for (int i = w; i < w + 8; ++i) {
                const std::uint8_t code = p[i + 3];
                if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && (code == 0 || (code == 0xB3 && !picturesOnly)))
                    mask |= std::uint64_t(1) << i;
            }
        }
        return mask;
    }

    // at() passes over most words itself.
    template <bool kHeaders>
    static bool tripleHint(const std::uint8_t*)
    {
        return true;
    }
    static bool tripleOrZerosHint(const std::uint8_t*) { return true; }

    // A set top bit in each byte of the word that is 00.
    static std::uint64_t zeroBytes(std::uint64_t word)
    {
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
        return ~(((word & kLow7) + kLow7) | word | kLow7);
    }

    static std::uint64_t zeroTriples(const std::uint8_t* p)
    {
        std::uint64_t mask = 0;
        for (int w = 0; w < 64; w += 8) {
            std::uint64_t a;
            std::uint64_t b;
            std::uint64_t c;
            std::memcpy(&a, p + w, sizeof a);
            std::memcpy(&b, p + w + 1, sizeof b);
            std::memcpy(&c, p + w + 2, sizeof c);
            // The top bits of the zero bytes, gathered into the byte's position.
            const std::uint64_t z = zeroBytes(a | b | c) >> 7;
            mask |= ((z * 0x0102040810204080ull) >> 56) << w;
        }
        return mask;
    }
};

struct Implementation {
    std::size_t (*codes)(const std::uint8_t*, std::size_t, bool, std::uint32_t*);
    bool (*test)(const std::uint8_t*, std::size_t, bool, ScanState&);
    FoundInPiece (*find)(const std::uint8_t*, std::size_t, std::size_t, std::uint32_t*, std::uint32_t*);
};

std::size_t findPortable(const std::uint8_t* data, std::size_t limit, bool headers, std::uint32_t* codes)
{
    return headers ? collectStartCodes<PortableMask, true>(data, limit, codes)
                   : collectStartCodes<PortableMask, false>(data, limit, codes);
}

bool testPortable(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state)
{
    return testOneBlock<PortableMask>(block, got, firstPositionOnly, state);
}

FoundInPiece findBothPortable(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                          std::uint32_t* codes, std::uint32_t* runs)
{
    return collectCodesAndZeroRuns<PortableMask>(data, codeLimit, zeroLimit, codes, runs);
}

Implementation implementation(Search search)
{
    switch (search) {
#if defined(__x86_64__) || defined(__i386__)
    case Search::Sse2: return {findStartCodesSse2, testBlockSse2, findCodesAndZeroRunsSse2};
    case Search::Avx2: return {findStartCodesAvx2, testBlockAvx2, findCodesAndZeroRunsAvx2};
#endif
#if defined(__x86_64__)
    case Search::Avx512: return {findStartCodesAvx512, testBlockAvx512, findCodesAndZeroRunsAvx512};
#endif
    default: return {findPortable, testPortable, findBothPortable};
    }
}

// The offset of the block after the full block at data + s.
inline std::size_t nextBlockAfter(const std::uint8_t* data, std::size_t s)
{
    const std::uint8_t* b = data + s;
    std::size_t next = s + kBlockSize;
    if (__builtin_expect((b[509] | b[510] | b[511]) == 0, 0)) {
        next -= 3;
#if defined(__GNUC__)
        // Keeps this a branch: as a select, every block's offset would wait
        // for the load of the block before's last bytes.
        __asm__ volatile("" : "+r"(next));
#endif
    }
    return next;
}

// The last three bytes of the block at b as a number, 0 when all are 00.
inline std::uint32_t blockEnd(const std::uint8_t* b)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t v;
        std::memcpy(&v, b + kBlockSize - 4, sizeof v);
        return v >> 8;
    } else {
        const std::uint8_t* e = b + kBlockSize - 3;
        return std::uint32_t(e[0]) | std::uint32_t(e[1]) << 8 | std::uint32_t(e[2]) << 16;
    }
}

// Whether any of the eight full blocks at b, b + 512, ... ends in three
// zero bytes, with one branch: v - 1 has its top bit set only when v, a
// block's end below 2^24, is 0.
inline bool anyEndsInZeros(const std::uint8_t* b)
{
    const auto end = [b](std::size_t k) { return blockEnd(b + k * kBlockSize) - 1; };
    const std::uint32_t any = (end(0) | end(1)) | (end(2) | end(3)) | ((end(4) | end(5)) | (end(6) | end(7)));
    return (any >> 31) != 0;
}

} // namespace

int pictureSizeCheck(std::int32_t width, std::int32_t height)
{
    return sizeCheck(width, height);
}

double frameRate(int code)
{
    return rateForCode(code);
}

std::size_t findStartCodes(Search search, const std::uint8_t* data, std::size_t limit, bool headers,
                           std::uint32_t* codes)
{
    return implementation(search).codes(data, limit, headers, codes);
}

WalkResult walkListedBlocks(const std::uint8_t* data, std::size_t from, std::size_t size, const std::uint32_t* codes,
                            std::size_t count, std::size_t maxBlocks, ScanState& state)
{
    WalkResult r;
    std::size_t s = from;
    std::size_t c = static_cast<std::size_t>(std::lower_bound(codes, codes + count, from) - codes);
    // Blocks that begin before this are whole in the bytes.
    const std::size_t end = size - kBlockSize + 1;
    std::size_t blocks = 0;
    std::size_t last = s;
    while (blocks < maxBlocks && s < end) {
        // Codes before the block lie in the untested end of the one before.
        while (c < count && codes[c] < s)
            ++c;
        // The blocks that test no code only step on.
        const std::size_t code = c < count ? codes[c] : SIZE_MAX;
        if (code >= s + kTestedInFullBlock) {
            const std::size_t plainEnd = code - kTestedInFullBlock < end ? code - kTestedInFullBlock + 1 : end;
            // Eight at a time while none of them ends in three zero bytes.
            while (maxBlocks - blocks >= 8 && s + 7 * kBlockSize < plainEnd && !anyEndsInZeros(data + s)) {
                blocks += 8;
                last = s + 7 * kBlockSize;
                s += 8 * kBlockSize;
            }
            while (blocks < maxBlocks && s < plainEnd) {
                ++blocks;
                last = s;
                s = nextBlockAfter(data, s);
            }
            continue;
        }
        ++blocks;
        last = s;
        bool accepted = false;
        std::size_t resume = s; // positions before it are passed over
        for (const std::size_t tested = s + kTestedInFullBlock; c < count && codes[c] < tested; ++c) {
            const std::size_t x = codes[c];
            if (x < resume)
                continue;
            const bool wasFound = state.headerFound;
            resume = x + startCode(data, x, state);
            if (state.headerFound != wasFound) {
                accepted = true;
                if (state.stopAtHeader)
                    break;
            }
        }
        s = nextBlockAfter(data, s);
        if (accepted) {
            r.headerAccepted = true;
            break;
        }
    }
    r.blocks = blocks;
    r.lastBlock = last;
    r.nextBlock = blocks == 0 ? from : s;
    return r;
}

bool testBlock(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state)
{
    return implementation(state.search).test(block, got, firstPositionOnly, state);
}

FoundInPiece findCodesAndZeroRuns(Search search, const std::uint8_t* data, std::size_t codeLimit,
                                  std::size_t zeroLimit, std::uint32_t* codes, std::uint32_t* runs)
{
    return implementation(search).find(data, codeLimit, zeroLimit, codes, runs);
}

WalkResult walkSearchedBlocks(const SearchedBytes& bytes, std::size_t from, std::size_t startsBefore,
                              std::size_t maxBlocks, SearchCursor& cursor, ScanState& state)
{
    WalkResult r;
    std::size_t s = from;
    std::size_t code = cursor.code;
    std::size_t header = cursor.header;
    std::size_t run = cursor.run;
    const std::uint32_t* codes = bytes.codes;
    const std::uint32_t* runs = bytes.zeroRuns;
    // Blocks that begin before this may be walked (a whole block in the bytes).
    const std::size_t end = bytes.size < kBlockSize ? 0 : std::min(startsBefore, bytes.size - kBlockSize + 1);
    while (r.blocks < maxBlocks && s < end) {
        // Codes before the block lie in the untested end of the one before;
        // a run that ends before the block's last three bytes is behind it.
        for (; code < bytes.codeCount && (codes[code] & ~kHeaderCode) < s; ++code)
            header += codes[code] >> 31;
        while (run < bytes.zeroRunCount && runs[2 * run + 1] <= s + 509)
            ++run;
        // The blocks up to the next code in a tested range or the next run
        // under a block's last three bytes test nothing and step 512.
        std::size_t plainBefore = end;
        if (code < bytes.codeCount) {
            const std::size_t x = codes[code] & ~kHeaderCode;
            plainBefore = std::min<std::size_t>(plainBefore, x < kTestedInFullBlock ? 0 : x - kTestedInFullBlock + 1);
        }
        if (run < bytes.zeroRunCount)
            plainBefore = std::min<std::size_t>(plainBefore, runs[2 * run] < 509 ? 0 : runs[2 * run] - 509);
        if (plainBefore > s) {
            const std::size_t plain = std::min((plainBefore - s + kBlockSize - 1) / kBlockSize, maxBlocks - r.blocks);
            r.blocks += plain;
            s += plain * kBlockSize;
            r.lastBlock = s - kBlockSize;
            continue;
        }
        ++r.blocks;
        r.lastBlock = s;
        bool accepted = false;
        std::size_t resume = s;
        for (const std::size_t tested = s + kTestedInFullBlock;
             code < bytes.codeCount && (codes[code] & ~kHeaderCode) < tested; ++code) {
            const std::size_t x = codes[code] & ~kHeaderCode;
            const bool isHeader = (codes[code] & kHeaderCode) != 0;
            const HeaderBytes* h = isHeader ? &bytes.headers[header++] : nullptr;
            if (x < resume)
                continue;
            const bool wasFound = state.headerFound;
            resume = x + listedStartCode(h, state);
            if (state.headerFound != wasFound) {
                accepted = true;
                if (state.stopAtHeader)
                    break;
            }
        }
        // Three zero bytes at the block's end: the run holds position s + 509.
        if (run < bytes.zeroRunCount && runs[2 * run] <= s + 509)
            s += kBlockSize - 3;
        else
            s += kBlockSize;
        if (accepted) {
            r.headerAccepted = true;
            break;
        }
    }
    cursor.code = code;
    cursor.header = header;
    cursor.run = run;
    r.nextBlock = r.blocks == 0 ? from : s;
    return r;
}

std::vector<Search> availableSearches()
{
    std::vector<Search> all{Search::Portable};
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2"))
        all.push_back(Search::Sse2);
    if (__builtin_cpu_supports("avx2"))
        all.push_back(Search::Avx2);
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (__builtin_cpu_supports("avx512bw"))
        all.push_back(Search::Avx512);
#endif
    return all;
}

Search fastestSearch()
{
    static const Search fastest = availableSearches().back();
    return fastest;
}

const char* searchName(Search search)
{
    switch (search) {
    case Search::Sse2: return "SSE2";
    case Search::Avx2: return "AVX2";
    case Search::Avx512: return "AVX-512BW";
    default: return "portable";
    }
}

} // namespace mpegscan
