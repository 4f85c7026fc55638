#pragma once
// Single-byte text of the Windows-1252 code page, one byte one character,
// turned into UTF-8 (zero bytes included), and case folding of A to Z only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Decodes bytes as Windows-1252. Bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
std::string fromWindows1252(const std::uint8_t* bytes, std::size_t count);
std::string fromWindows1252(std::string_view bytes);

// Changes only the letters A to Z / a to z; every other byte stays as it is,
// so UTF-8 text passes through unharmed.
std::string lowerAscii(std::string_view text);
std::string upperAscii(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);


} // namespace platform
