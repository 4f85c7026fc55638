#pragma once
// The CRC-32 over the polynomial 04C11DB7, most significant bit first, with
// no final inversion: MPEG sections start it at FFFFFFFF, Ogg pages at 0.
#include <cstddef>
#include <cstdint>

std::uint32_t crc32Msb(const std::uint8_t* data, std::size_t size, std::uint32_t start);
