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

} // namespace mpegscan
#endif
