// The start-code search with masks built from SSE2 compares, 16
// positions at a time; every x86-64 processor has them, and a 32-bit build
// compiles this file with -msse2 and calls it only where the processor has
// them.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#include <emmintrin.h>

#include "inspect/mpeg_block_walk_template.h"
#include "inspect/start_code_masks.h"

namespace mpegscan {
namespace {

struct Sse2Mask {
    // Lane i sees p[i] to p[i + 3] through the four shifted loads, so a code that crosses a
    // 16-byte step is still found, by the step it starts in. Reads 19 bytes from p.
    static std::uint64_t sixteen(const std::uint8_t* p, __m128i code2)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
        // a | b is zero only if both bytes are, which saves one compare.
        const __m128i prefix = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, b), zero),
                                             _mm_cmpeq_epi8(c, _mm_set1_epi8(1)));
        const __m128i code = _mm_or_si128(_mm_cmpeq_epi8(d, zero), _mm_cmpeq_epi8(d, code2));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(prefix, code)));
    }

    static std::uint64_t at(const std::uint8_t* p, bool picturesOnly)
    {
        // With pictures only, the second code is 00 again.
        const __m128i code2 = _mm_set1_epi8(static_cast<char>(picturesOnly ? 0x00 : 0xB3));
        // The shifts need the 64-bit return type of sixteen(); on a 32-bit value those by 32 and
        // 48 would be undefined. A hit at p + 50 is bit 2 of the last step and becomes bit 50.
        return sixteen(p, code2) | sixteen(p + 16, code2) << 16 | sixteen(p + 32, code2) << 32 |
               sixteen(p + 48, code2) << 48;
    }

    // Bit i is set when p[i], p[i + 1] and p[i + 2] are all zero. The third load reaches p + 17,
    // two bytes beyond the positions tested.
    static std::uint64_t zeroTriplesSixteen(const std::uint8_t* p)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        const __m128i any = _mm_or_si128(_mm_or_si128(a, b), c);
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())));
    }

    static std::uint64_t zeroTriples(const std::uint8_t* p)
    {
        return zeroTriplesSixteen(p) | zeroTriplesSixteen(p + 16) << 16 | zeroTriplesSixteen(p + 32) << 32 |
               zeroTriplesSixteen(p + 48) << 48;
    }

    // A byte 00 where p[i], p[i+1] and p[i+2] are 00 01 00 (or, with
    // headers, 00 01 B3): the third byte is 00 or B3 when the smaller of it
    // and it XOR B3 is 00.
    template <bool kHeaders>
    static __m128i tripleTails(const std::uint8_t* p)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        if (kHeaders)
            c = _mm_min_epu8(c, _mm_xor_si128(c, _mm_set1_epi8(static_cast<char>(0xB3))));
        return _mm_or_si128(_mm_or_si128(a, c), _mm_xor_si128(b, _mm_set1_epi8(1)));
    }

    template <bool kHeaders>
    static bool tripleHint(const std::uint8_t* p)
    {
        const __m128i least = _mm_min_epu8(_mm_min_epu8(tripleTails<kHeaders>(p), tripleTails<kHeaders>(p + 16)),
                                           _mm_min_epu8(tripleTails<kHeaders>(p + 32), tripleTails<kHeaders>(p + 48)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
    }

    // Both hints from one set of loads: a byte 00 where 00 00 00, 00 01 00,
    // 00 01 B3 or (seldom, and tested exactly after) 00 00 B3 begins, as
    // the middle byte is 00 or 01 when the smaller of it and it XOR 01 is 00.
    static __m128i tripleOrZeros(const std::uint8_t* p)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        const __m128i last = _mm_min_epu8(c, _mm_xor_si128(c, _mm_set1_epi8(static_cast<char>(0xB3))));
        const __m128i middle = _mm_min_epu8(b, _mm_xor_si128(b, _mm_set1_epi8(1)));
        return _mm_or_si128(_mm_or_si128(a, last), middle);
    }

    static bool tripleOrZerosHint(const std::uint8_t* p)
    {
        const __m128i least = _mm_min_epu8(_mm_min_epu8(tripleOrZeros(p), tripleOrZeros(p + 16)),
                                           _mm_min_epu8(tripleOrZeros(p + 32), tripleOrZeros(p + 48)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
    }
};

} // namespace

std::size_t findStartCodesSse2(const std::uint8_t* data, std::size_t limit, bool headers, std::uint32_t* codes)
{
    return headers ? collectStartCodes<Sse2Mask, true>(data, limit, codes)
                   : collectStartCodes<Sse2Mask, false>(data, limit, codes);
}

bool testBlockSse2(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state)
{
    return testOneBlock<Sse2Mask>(block, got, firstPositionOnly, state);
}

FoundInPiece findCodesAndZeroRunsSse2(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                    std::uint32_t* codes, std::uint32_t* runs)
{
    return collectCodesAndZeroRuns<Sse2Mask>(data, codeLimit, zeroLimit, codes, runs);
}

} // namespace mpegscan
#endif
