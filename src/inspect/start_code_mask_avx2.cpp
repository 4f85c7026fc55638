// The start-code search with masks built from AVX2 compares, 32 positions
// at a time. Built with -mavx2 (also in the 32-bit build) and
// called only where the processor has AVX2.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__AVX2__)
#include <immintrin.h>

#include "inspect/mpeg_block_walk_template.h"
#include "inspect/start_code_masks.h"

namespace mpegscan {
namespace {

struct Avx2Mask {
    // The same bytes are loaded at four offsets, so lane i of a, b, c and d holds p[i] to p[i + 3]
    // and 32 positions are decided at once. With 00 00 01 B3 at p + 5, bit 5 is set when code2 is
    // B3. Reads 35 bytes from p.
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
        // The movemask result is a signed int: without the cast a hit at position 31 would
        // sign-extend and fill the upper half of the mask.
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(prefix, code)));
    }

    static std::uint64_t at(const std::uint8_t* p, bool picturesOnly)
    {
        const __m256i code2 = _mm256_set1_epi8(static_cast<char>(picturesOnly ? 0x00 : 0xB3));
        // A hit at p + 40 is bit 8 of the second half and lands in bit 40. The last load ends at p
        // + 66, so 67 bytes must be readable.
        return thirtyTwo(p, code2) | thirtyTwo(p + 32, code2) << 32;
    }

    static std::uint64_t zeroTriplesThirtyTwo(const std::uint8_t* p)
    {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
        // The OR is zero only where all three neighbours are; four zeros from p + 4 set bits 4 and
        // 5.
        const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), c);
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(any, _mm256_setzero_si256())));
    }

    static std::uint64_t zeroTriples(const std::uint8_t* p)
    {
        return zeroTriplesThirtyTwo(p) | zeroTriplesThirtyTwo(p + 32) << 32;
    }

    // A byte 00 where p[i], p[i+1] and p[i+2] are 00 01 00 (or, with
    // headers, 00 01 B3): the third byte is 00 or B3 when the smaller of it
    // and it XOR B3 is 00.
    template <bool kHeaders>
    static __m256i tripleTails(const std::uint8_t* p)
    {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
        if (kHeaders)
            c = _mm256_min_epu8(c, _mm256_xor_si256(c, _mm256_set1_epi8(static_cast<char>(0xB3))));
        return _mm256_or_si256(_mm256_or_si256(a, c), _mm256_xor_si256(b, _mm256_set1_epi8(1)));
    }

    template <bool kHeaders>
    static bool tripleHint(const std::uint8_t* p)
    {
        const __m256i least = _mm256_min_epu8(tripleTails<kHeaders>(p), tripleTails<kHeaders>(p + 32));
        const __m256i found = _mm256_cmpeq_epi8(least, _mm256_setzero_si256());
        return !_mm256_testz_si256(found, found);
    }

    // Both hints from one set of loads: a byte 00 where 00 00 00, 00 01 00,
    // 00 01 B3 or (seldom, and tested exactly after) 00 00 B3 begins, as
    // the middle byte is 00 or 01 when the smaller of it and it XOR 01 is 00.
    static __m256i tripleOrZeros(const std::uint8_t* p)
    {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
        const __m256i last = _mm256_min_epu8(c, _mm256_xor_si256(c, _mm256_set1_epi8(static_cast<char>(0xB3))));
        const __m256i middle = _mm256_min_epu8(b, _mm256_xor_si256(b, _mm256_set1_epi8(1)));
        return _mm256_or_si256(_mm256_or_si256(a, last), middle);
    }

    static bool tripleOrZerosHint(const std::uint8_t* p)
    {
        const __m256i least = _mm256_min_epu8(tripleOrZeros(p), tripleOrZeros(p + 32));
        const __m256i found = _mm256_cmpeq_epi8(least, _mm256_setzero_si256());
        return !_mm256_testz_si256(found, found);
    }
};

} // namespace

std::size_t findStartCodesAvx2(const std::uint8_t* data, std::size_t limit, bool headers, std::uint32_t* codes)
{
    return headers ? collectStartCodes<Avx2Mask, true>(data, limit, codes)
                   : collectStartCodes<Avx2Mask, false>(data, limit, codes);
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
