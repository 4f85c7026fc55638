// The block walk with a start-code mask built from SSE2 compares, 16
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
    static std::uint64_t sixteen(const std::uint8_t* p, __m128i code2)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
        const __m128i prefix = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, b), zero),
                                             _mm_cmpeq_epi8(c, _mm_set1_epi8(1)));
        const __m128i code = _mm_or_si128(_mm_cmpeq_epi8(d, zero), _mm_cmpeq_epi8(d, code2));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(prefix, code)));
    }

    static std::uint64_t at(const std::uint8_t* p, bool picturesOnly)
    {
        // With pictures only, the second code is 00 again.
        const __m128i code2 = _mm_set1_epi8(static_cast<char>(picturesOnly ? 0x00 : 0xB3));
        return sixteen(p, code2) | sixteen(p + 16, code2) << 16 | sixteen(p + 32, code2) << 32 |
               sixteen(p + 48, code2) << 48;
    }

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

    // Both masks of sixteen positions from one set of loads.
    static std::uint64_t bothSixteen(const std::uint8_t* p, std::uint64_t& zeros)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i ab = _mm_or_si128(a, b);
        const __m128i pairs = _mm_cmpeq_epi8(ab, zero);
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
        zeros = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(ab, c), zero)));
        const __m128i prefix = _mm_and_si128(pairs, _mm_cmpeq_epi8(c, _mm_set1_epi8(1)));
        const __m128i code =
            _mm_or_si128(_mm_cmpeq_epi8(d, zero), _mm_cmpeq_epi8(d, _mm_set1_epi8(static_cast<char>(0xB3))));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(prefix, code)));
    }

    static std::uint64_t codesAndZeros(const std::uint8_t* p, std::uint64_t& zeros)
    {
        std::uint64_t codes = 0;
        zeros = 0;
        for (int k = 0; k < 64; k += 16) {
            std::uint64_t z;
            codes |= bothSixteen(p + k, z) << k;
            zeros |= z << k;
        }
        return codes;
    }

    // The whole codes as pairs of 16-bit words, 00 00 then 01 00 (or 01 B3),
    // at even and odd offsets: exact, where blockHint() is not.
    static bool codeHint(const std::uint8_t* b, bool picturesOnly)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i picture = _mm_set1_epi16(0x0001);
        const __m128i header = _mm_set1_epi16(static_cast<short>(0xB301));
        __m128i any = zero;
        for (int k = 0; k < 512; k += 16) {
            const __m128i l0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
            const __m128i l1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k + 1));
            const __m128i l2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k + 2));
            const __m128i l3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k + 3));
            __m128i even = _mm_cmpeq_epi16(l2, picture);
            __m128i odd = _mm_cmpeq_epi16(l3, picture);
            if (!picturesOnly) {
                even = _mm_or_si128(even, _mm_cmpeq_epi16(l2, header));
                odd = _mm_or_si128(odd, _mm_cmpeq_epi16(l3, header));
            }
            even = _mm_and_si128(even, _mm_cmpeq_epi16(l0, zero));
            odd = _mm_and_si128(odd, _mm_cmpeq_epi16(l1, zero));
            any = _mm_or_si128(any, _mm_or_si128(even, odd));
        }
        return _mm_movemask_epi8(any) != 0;
    }

    // The byte pairs 01 00 and 01 B3 as 16-bit words, at even and odd offsets.
    static bool blockHint(const std::uint8_t* b, bool picturesOnly)
    {
        const __m128i picture = _mm_set1_epi16(0x0001);
        const __m128i header = _mm_set1_epi16(static_cast<short>(0xB301));
        __m128i any = _mm_setzero_si128();
        for (int k = 0; k < 512; k += 16) {
            const __m128i even = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 + k));
            const __m128i odd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 3 + k));
            any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi16(even, picture), _mm_cmpeq_epi16(odd, picture)));
            if (!picturesOnly)
                any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi16(even, header), _mm_cmpeq_epi16(odd, header)));
        }
        return _mm_movemask_epi8(any) != 0;
    }
};

} // namespace

WalkResult walkFullBlocksSse2(const std::uint8_t* data, std::size_t size, std::size_t maxBlocks, ScanState& state)
{
    return walkBlocks<Sse2Mask>(data, size, maxBlocks, state);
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
