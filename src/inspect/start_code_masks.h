/*
 * Declares the same three entry points for SSE2, AVX2 and AVX-512, with matching signatures so
 * that a caller can swap one set for another. One gathers start codes into an array, one tests a
 * single block against a ScanState passed by reference, and one gathers codes and zero runs under
 * separate limits. The arrays are bare pointers without a capacity, so their room is the caller's
 * concern. The AVX-512 set is declared for x86-64 alone, and other processors get no declarations.
 */
#pragma once
// The start-code search built for each instruction set (start_code_mask_*.cpp);
// mpeg_block_walk.cpp chooses among them.
#include <cstddef>
#include <cstdint>

#include "inspect/mpeg_block_walk.h"

namespace mpegscan {

#if defined(__x86_64__) || defined(__i386__)
std::size_t findStartCodesSse2(const std::uint8_t* data, std::size_t limit, bool headers, std::uint32_t* codes);
bool testBlockSse2(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state);
FoundInPiece findCodesAndZeroRunsSse2(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                    std::uint32_t* codes, std::uint32_t* runs);
std::size_t findStartCodesAvx2(const std::uint8_t* data, std::size_t limit, bool headers, std::uint32_t* codes);
bool testBlockAvx2(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state);
FoundInPiece findCodesAndZeroRunsAvx2(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                    std::uint32_t* codes, std::uint32_t* runs);
#endif
#if defined(__x86_64__)
std::size_t findStartCodesAvx512(const std::uint8_t* data, std::size_t limit, bool headers, std::uint32_t* codes);
bool testBlockAvx512(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state);
FoundInPiece findCodesAndZeroRunsAvx512(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                    std::uint32_t* codes, std::uint32_t* runs);
#endif

} // namespace mpegscan
