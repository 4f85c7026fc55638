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
#endif
#if defined(__x86_64__)
WalkResult walkFullBlocksAvx2(const std::uint8_t* data, std::size_t size, std::size_t maxBlocks, ScanState& state);
bool testBlockAvx2(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state);
WalkResult walkFullBlocksAvx512(const std::uint8_t* data, std::size_t size, std::size_t maxBlocks, ScanState& state);
bool testBlockAvx512(const std::uint8_t* block, std::size_t got, bool firstPositionOnly, ScanState& state);
#endif

} // namespace mpegscan
