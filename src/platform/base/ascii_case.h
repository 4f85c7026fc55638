#pragma once
// Case folding of the letters A to Z only: every other byte stays as it is,
// so UTF-8 text passes through unharmed and no locale has a say.
#include <string>
#include <string_view>

namespace platform {

constexpr char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string lowerAscii(std::string_view text);
std::string upperAscii(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);
// Orders as the texts in lower case would, byte by byte as unsigned values;
// a text comes before the longer texts it begins.
bool lessIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace platform
