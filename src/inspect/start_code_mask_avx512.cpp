// The start-code search with masks built from AVX-512BW compares, 64
// positions at a time. Built with -mavx512bw and called only where the
// processor has it.
#if defined(__x86_64__) && defined(__AVX512BW__)
#include <immintrin.h>

#include "inspect/mpeg_block_walk_template.h"
#include "inspect/start_code_masks.h"

namespace mpegscan {
namespace {

struct Avx512Mask {
    static std::uint64_t at(const std::uint8_t* p, bool picturesOnly)
    {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i a = _mm512_loadu_si512(p);
        const __m512i b = _mm512_loadu_si512(p + 1);
        const __m512i c = _mm512_loadu_si512(p + 2);
        // The last position needs the three bytes after it: this load ends at p + 66, so 67 bytes
        // must be readable.
        const __m512i d = _mm512_loadu_si512(p + 3);
        const __mmask64 one = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8(1));
        // The masked compare yields 0 wherever c is not 01, so it also does the AND of the two
        // conditions.
        const __mmask64 prefix = _mm512_mask_cmpeq_epi8_mask(one, _mm512_or_si512(a, b), zero);
        // Code 00 counts in both modes, B3 only when headers are wanted: 00 00 01 B3 at p + 9 sets
        // bit 9 unless picturesOnly is true.
        __mmask64 code = _mm512_cmpeq_epi8_mask(d, zero);
        if (!picturesOnly)
            code |= _mm512_cmpeq_epi8_mask(d, _mm512_set1_epi8(static_cast<char>(0xB3)));
        return prefix & code;
    }

    // Bit i stands for zeros at p + i to p + i + 2, so longer runs set overlapping hits; 66 bytes
    // are read.
    static std::uint64_t zeroTriples(const std::uint8_t* p)
    {
        const __m512i any = _mm512_or_si512(_mm512_or_si512(_mm512_loadu_si512(p), _mm512_loadu_si512(p + 1)),
                                            _mm512_loadu_si512(p + 2));
        return _mm512_cmpeq_epi8_mask(any, _mm512_setzero_si512());
    }

    // A triple 00 01 00 (or, with headers, 00 01 B3) begins where the
    // bytes OR'd give 00: the third byte is 00 or B3 when the smaller of it
    // and it XOR B3 is 00.
    template <bool kHeaders>
    static bool tripleHint(const std::uint8_t* p)
    {
        const __m512i a = _mm512_loadu_si512(p);
        const __m512i b = _mm512_loadu_si512(p + 1);
        __m512i c = _mm512_loadu_si512(p + 2);
        if (kHeaders)
            c = _mm512_min_epu8(c, _mm512_xor_si512(c, _mm512_set1_epi8(static_cast<char>(0xB3))));
        const __m512i tails = _mm512_or_si512(_mm512_or_si512(a, c), _mm512_xor_si512(b, _mm512_set1_epi8(1)));
        return _mm512_test_epi8_mask(tails, tails) != ~__mmask64(0);
    }

    // A byte 00 where 00 00 00, 00 01 00, 00 01 B3 or (seldom, and tested
    // exactly after) 00 00 B3 begins, as the middle byte is 00 or 01 when
    // the smaller of it and it XOR 01 is 00.
    static bool tripleOrZerosHint(const std::uint8_t* p)
    {
        const __m512i a = _mm512_loadu_si512(p);
        const __m512i b = _mm512_loadu_si512(p + 1);
        const __m512i c = _mm512_loadu_si512(p + 2);
        const __m512i last = _mm512_min_epu8(c, _mm512_xor_si512(c, _mm512_set1_epi8(static_cast<char>(0xB3))));
        const __m512i middle = _mm512_min_epu8(b, _mm512_xor_si512(b, _mm512_set1_epi8(1)));
        const __m512i any = _mm512_or_si512(_mm512_or_si512(a, last), middle);
        return _mm512_test_epi8_mask(any, any) != ~__mmask64(0);
    }
};

} // namespace

std::size_t findStartCodesAvx512(const std::uint8_t* data, std::size_t limit, bool headers, std::uint32_t* codes)
{
    return headers ? collectStartCodes<Avx512Mask, true>(data, limit, codes)
                   : collectStartCodes<Avx512Mask, false>(data, limit, codes);
}

bool testBlockAvx512(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state)
{
    return testOneBlock<Avx512Mask>(block, got, firstPositionOnly, state);
}

FoundInPiece findCodesAndZeroRunsAvx512(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                    std::uint32_t* codes, std::uint32_t* runs)
{
    return collectCodesAndZeroRuns<Avx512Mask>(data, codeLimit, zeroLimit, codes, runs);
}

} // namespace mpegscan
#endif
