// The block walk with a start-code mask built from AVX-512BW compares, 64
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
        const __m512i d = _mm512_loadu_si512(p + 3);
        const __mmask64 one = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8(1));
        const __mmask64 prefix = _mm512_mask_cmpeq_epi8_mask(one, _mm512_or_si512(a, b), zero);
        __mmask64 code = _mm512_cmpeq_epi8_mask(d, zero);
        if (!picturesOnly)
            code |= _mm512_cmpeq_epi8_mask(d, _mm512_set1_epi8(static_cast<char>(0xB3)));
        return prefix & code;
    }

    static std::uint64_t zeroTriples(const std::uint8_t* p)
    {
        const __m512i any = _mm512_or_si512(_mm512_or_si512(_mm512_loadu_si512(p), _mm512_loadu_si512(p + 1)),
                                            _mm512_loadu_si512(p + 2));
        return _mm512_cmpeq_epi8_mask(any, _mm512_setzero_si512());
    }

    static std::uint64_t codesAndZeros(const std::uint8_t* p, std::uint64_t& zeros)
    {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i a = _mm512_loadu_si512(p);
        const __m512i b = _mm512_loadu_si512(p + 1);
        const __m512i ab = _mm512_or_si512(a, b);
        const __mmask64 pairs = _mm512_cmpeq_epi8_mask(ab, zero);
        const __m512i c = _mm512_loadu_si512(p + 2);
        const __m512i d = _mm512_loadu_si512(p + 3);
        zeros = _mm512_cmpeq_epi8_mask(_mm512_or_si512(ab, c), zero);
        const __mmask64 one = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8(1));
        const __mmask64 prefix = one & pairs;
        const __mmask64 code =
            _mm512_cmpeq_epi8_mask(d, zero) | _mm512_cmpeq_epi8_mask(d, _mm512_set1_epi8(static_cast<char>(0xB3)));
        return prefix & code;
    }

    // The pair hint passes few enough blocks here that a second one does not pay.
    static bool codeHint(const std::uint8_t*, bool) { return true; }

    // The byte pairs 01 00 and 01 B3 as 16-bit words, at even and odd offsets.
    static bool blockHint(const std::uint8_t* b, bool picturesOnly)
    {
        const __m512i picture = _mm512_set1_epi16(0x0001);
        const __m512i header = _mm512_set1_epi16(static_cast<short>(0xB301));
        __mmask32 any = 0;
        for (int k = 0; k < 512; k += 64) {
            const __m512i even = _mm512_loadu_si512(b + 2 + k);
            const __m512i odd = _mm512_loadu_si512(b + 3 + k);
            any |= _mm512_cmpeq_epi16_mask(even, picture) | _mm512_cmpeq_epi16_mask(odd, picture);
            if (!picturesOnly)
                any |= _mm512_cmpeq_epi16_mask(even, header) | _mm512_cmpeq_epi16_mask(odd, header);
        }
        return any != 0;
    }
};

} // namespace

WalkResult walkFullBlocksAvx512(const std::uint8_t* data, std::size_t size, std::size_t maxBlocks, ScanState& state)
{
    return walkBlocks<Avx512Mask>(data, size, maxBlocks, state);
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
