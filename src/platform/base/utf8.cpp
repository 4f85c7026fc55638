/*
 * Encodes and decodes single code points, and cuts and cleans UTF-8 text. The decoder takes the
 * length from the lead byte, gathers six bits from each byte after it, and only then checks the
 * value. Cutting and cleaning look at the bytes directly instead of decoding, so they also get
 * through text that is not well-formed.
 */
#include "platform/base/utf8.h"

namespace platform {

// The value alone picks the length, one to four bytes. Surrogates are not turned away but get the
// three-byte form, which Utf16Decoder relies on for KeepCodePoints.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // For example 0xE4 is split into 3 and 0x24, giving the bytes 0xC3 0xA4.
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

std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp, Utf8Form form)
{
    // The caller must keep i below s.size(). cp may hold a partial value when 0 is returned, so it
    // counts only with a length above 0.
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // A value below the smallest for its length is an overlong form: 0xC0 0x80 decodes to 0, under
    // 0x80, and is refused.
    if (cp < smallest || cp > 0x10FFFF)
        return 0;
    if (form == Utf8Form::Strict && cp >= 0xD800 && cp <= 0xDFFF)
        return 0;
    return length;
}

std::string utf8Substring(std::string_view text, std::size_t first, std::size_t count)
{
    auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t pos = 0;
    // Each round steps over one byte and the continuation bytes behind it, so pos stays on the
    // start of a character or at the end of the text.
    for (std::size_t n = 0; n < first && pos < text.size(); ++n)
        do ++pos; while (pos < text.size() && isContinuation(text[pos]));
    std::size_t end = pos;
    for (std::size_t n = 0; n < count && end < text.size(); ++n)
        do ++end; while (end < text.size() && isContinuation(text[end]));
    return std::string(text.substr(pos, end - pos));
}

std::string oneLine(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out.push_back(' ');
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out.push_back(' ');
            // A C1 control takes two bytes, and both go for the one space: 0xC2 0x85 becomes " ",
            // while 0xC2 0xA0 is copied as it is.
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

} // namespace platform
