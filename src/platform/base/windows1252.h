#pragma once
// Single-byte text of the Windows-1252 code page, one byte one character,
// turned into UTF-8 (zero bytes included).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Decodes bytes as Windows-1252. Bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
std::string fromWindows1252(const std::uint8_t* bytes, std::size_t count);
std::string fromWindows1252(std::string_view bytes);

} // namespace platform
