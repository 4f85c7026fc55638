#pragma once
// The block walk built for each instruction set (start_code_mask_*.cpp);
// mpeg_block_walk.cpp chooses among them.
#include <cstddef>
#include <cstdint>

#include "inspect/mpeg_block_walk.h"

namespace mpegscan {

#if defined(__x86_64__) || defined(__i386__)
WalkResult walkFullBlocksSse2(const std::uint8_t* data, std::size_t size, std::size_t maxBlocks, ScanState& state);
bool testBlockSse2(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state);
FoundInPiece findCodesAndZeroRunsSse2(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                    std::uint32_t* codes, std::uint32_t* runs);
WalkResult walkFullBlocksAvx2(const std::uint8_t* data, std::size_t size, std::size_t maxBlocks, ScanState& state);
bool testBlockAvx2(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state);
FoundInPiece findCodesAndZeroRunsAvx2(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                    std::uint32_t* codes, std::uint32_t* runs);
#endif
#if defined(__x86_64__)
WalkResult walkFullBlocksAvx512(const std::uint8_t* data, std::size_t size, std::size_t maxBlocks, ScanState& state);
bool testBlockAvx512(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state);
FoundInPiece findCodesAndZeroRunsAvx512(const std::uint8_t* data, std::size_t codeLimit, std::size_t zeroLimit,
                                    std::uint32_t* codes, std::uint32_t* runs);
#endif

} // namespace mpegscan
