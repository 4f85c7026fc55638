#pragma once
// UTF-16 code units to and from the UTF-8 text inside the program, as the
// registry files need them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// UTF-16 code units to UTF-8. A lone low surrogate 0xDC80..0xDCFF stands for
// the byte it carries (how text that was not UTF-8 is kept); other lone
// surrogates become U+FFFD.
class Utf16Sink {
public:
    explicit Utf16Sink(std::string& out) : out_(out) {}
    void unit(std::uint32_t u);
    void flush();

private:
    std::string& out_;
    std::uint32_t high_ = 0;
};

// UTF-8 to UTF-16 code units; a byte that is not part of a well-formed
// sequence becomes the lone surrogate 0xDC00 + byte.
std::vector<std::uint16_t> toUtf16Units(std::string_view s);

} // namespace platform::posix
