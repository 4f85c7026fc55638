/*
 * Decodes bytes to UTF-8 by range: ASCII is copied, 0x80 to 0x9F goes through a table, and from
 * 0xA0 up the byte is its own code point.
 */
#include "platform/base/windows1252.h"

#include "platform/base/utf8.h"

namespace platform {
namespace {

// Code points of 0x80..0x9F; the undefined bytes keep their own value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::string fromWindows1252(const std::uint8_t* bytes, std::size_t count)
{
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Byte 0x80 takes entry 0 of the table, 0x20AC, while 0xE5 becomes U+00E5 unchanged.
        const std::uint8_t b = bytes[i];
        if (b < 0x80)
            out.push_back(static_cast<char>(b));
        else if (b < 0xA0)
            appendUtf8(out, kHigh[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

std::string fromWindows1252(std::string_view bytes)
{
    // The length comes from the view, so a zero byte does not end the text.
    return fromWindows1252(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace platform
