/*
 * Encodes and decodes single UTF-8 code points and cuts strings by code points rather than bytes.
 * decodeUtf8 checks each sequence fully, while utf8Substring only looks for continuation bytes and
 * so also accepts malformed text.
 */
#include "platform/utf8.h"

namespace platform {

// Picks the shortest form by range and doesn't check cp: a surrogate comes out as three bytes.
// U+00E5 gives 0xC0 | 3 and 0x80 | 0x25, so C3 A5.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Returns the bytes used, or 0 for a malformed or cut-off sequence, when cp may hold a partial
// value. i must be less than s.size().
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp, Utf8Form form)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, such as C0 80 for zero, and leads F5 to F7, which pass the mask
    // above but lie beyond Unicode.
    if (cp < min || cp > 0x10FFFF)
        return 0;
    if (form == Utf8Form::Strict && cp >= 0xD800 && cp <= 0xDFFF)
        return 0;
    return len;
}

std::string utf8Substring(std::string_view text, std::size_t first, std::size_t count)
{
    auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t pos = 0;
    // Each round takes one byte and the continuation bytes after it. For "aåb" with first 1 and
    // count 1, pos stops at 1 and end at 3, giving the two bytes of "å". Past the end the result
    // is shorter or empty.
    for (std::size_t n = 0; n < first && pos < text.size(); ++n)
        do ++pos; while (pos < text.size() && isContinuation(text[pos]));
    std::size_t end = pos;
    for (std::size_t n = 0; n < count && end < text.size(); ++n)
        do ++end; while (end < text.size() && isContinuation(text[end]));
    return std::string(text.substr(pos, end - pos));
}

} // namespace platform
