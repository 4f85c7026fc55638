// The block walk with a start-code mask built from AVX2 compares, 32
// positions at a time. Built with -mavx2 (also in the 32-bit build) and
// called only where the processor has AVX2.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__AVX2__)
#include <immintrin.h>

#include "inspect/mpeg_block_walk_template.h"
#include "inspect/start_code_masks.h"

namespace mpegscan {
namespace {

struct Avx2Mask {
    static std::uint64_t thirtyTwo(const std::uint8_t* p, __m256i code2)
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3));
        const __m256i prefix = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, b), zero),
                                                _mm256_cmpeq_epi8(c, _mm256_set1_epi8(1)));
        const __m256i code = _mm256_or_si256(_mm256_cmpeq_epi8(d, zero), _mm256_cmpeq_epi8(d, code2));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(prefix, code)));
    }

    static std::uint64_t at(const std::uint8_t* p, bool picturesOnly)
    {
        const __m256i code2 = _mm256_set1_epi8(static_cast<char>(picturesOnly ? 0x00 : 0xB3));
        return thirtyTwo(p, code2) | thirtyTwo(p + 32, code2) << 32;
    }

    static std::uint64_t zeroTriplesThirtyTwo(const std::uint8_t* p)
    {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
        const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), c);
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(any, _mm256_setzero_si256())));
    }

    static std::uint64_t zeroTriples(const std::uint8_t* p)
    {
        return zeroTriplesThirtyTwo(p) | zeroTriplesThirtyTwo(p + 32) << 32;
    }

    // Both masks of thirty-two positions from one set of loads.
    static std::uint64_t bothThirtyTwo(const std::uint8_t* p, std::uint64_t& zeros)
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i ab = _mm256_or_si256(a, b);
        const __m256i pairs = _mm256_cmpeq_epi8(ab, zero);
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3));
        zeros = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(ab, c), zero)));
        const __m256i prefix = _mm256_and_si256(pairs, _mm256_cmpeq_epi8(c, _mm256_set1_epi8(1)));
        const __m256i code = _mm256_or_si256(_mm256_cmpeq_epi8(d, zero),
                                             _mm256_cmpeq_epi8(d, _mm256_set1_epi8(static_cast<char>(0xB3))));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(prefix, code)));
    }

    static std::uint64_t codesAndZeros(const std::uint8_t* p, std::uint64_t& zeros)
    {
        std::uint64_t high;
        const std::uint64_t codes = bothThirtyTwo(p, zeros) | bothThirtyTwo(p + 32, high) << 32;
        zeros |= high << 32;
        return codes;
    }

    // The whole codes as pairs of 16-bit words, 00 00 then 01 00 (or 01 B3),
    // at even and odd offsets: exact, where blockHint() is not.
    static bool codeHint(const std::uint8_t* b, bool picturesOnly)
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i picture = _mm256_set1_epi16(0x0001);
        const __m256i header = _mm256_set1_epi16(static_cast<short>(0xB301));
        __m256i any = zero;
        for (int k = 0; k < 512; k += 32) {
            const __m256i l0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
            const __m256i l1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k + 1));
            const __m256i l2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k + 2));
            const __m256i l3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k + 3));
            __m256i even = _mm256_cmpeq_epi16(l2, picture);
            __m256i odd = _mm256_cmpeq_epi16(l3, picture);
            if (!picturesOnly) {
                even = _mm256_or_si256(even, _mm256_cmpeq_epi16(l2, header));
                odd = _mm256_or_si256(odd, _mm256_cmpeq_epi16(l3, header));
            }
            even = _mm256_and_si256(even, _mm256_cmpeq_epi16(l0, zero));
            odd = _mm256_and_si256(odd, _mm256_cmpeq_epi16(l1, zero));
            any = _mm256_or_si256(any, _mm256_or_si256(even, odd));
        }
        return !_mm256_testz_si256(any, any);
    }

    // The byte pairs 01 00 and 01 B3 as 16-bit words, at even and odd offsets.
    static bool blockHint(const std::uint8_t* b, bool picturesOnly)
    {
        const __m256i picture = _mm256_set1_epi16(0x0001);
        const __m256i header = _mm256_set1_epi16(static_cast<short>(0xB301));
        __m256i any = _mm256_setzero_si256();
        for (int k = 0; k < 512; k += 32) {
            const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 + k));
            const __m256i odd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 3 + k));
            any = _mm256_or_si256(any, _mm256_or_si256(_mm256_cmpeq_epi16(even, picture), _mm256_cmpeq_epi16(odd, picture)));
            if (!picturesOnly)
                any = _mm256_or_si256(any, _mm256_or_si256(_mm256_cmpeq_epi16(even, header), _mm256_cmpeq_epi16(odd, header)));
        }
        return !_mm256_testz_si256(any, any);
    }
};

} // namespace

WalkResult walkFullBlocksAvx2(const std::uint8_t* data, std::size_t size, std::size_t maxBlocks, ScanState& state)
{
    return walkBlocks<Avx2Mask>(data, size, maxBlocks, state);
}

bool testBlockAvx2(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state)
{
    return testOneBlock<Avx2Mask>(block, got, firstPositionOnly, state);
}

FoundInPiece findCodesAndZeroRunsAvx2(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                    std::uint32_t* codes, std::uint32_t* runs)
{
    return collectCodesAndZeroRuns<Avx2Mask>(data, codeLimit, zeroLimit, codes, runs);
}

} // namespace mpegscan
#endif
