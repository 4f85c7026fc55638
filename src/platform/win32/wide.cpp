/*
 * Converts between the program's UTF-8 strings and the UTF-16 that Windows calls take. widen
 * decodes one sequence at a time and puts U+FFFD for bytes it can't read; narrow joins surrogate
 * pairs and encodes each code point. Both let a lone surrogate through as a three-byte sequence,
 * so a name containing one survives the trip to UTF-8 and back.
 */
#include "platform/win32/wide.h"

namespace platform::win32 {
namespace {

bool isContinuation(unsigned char c)
{
    return (c & 0xC0u) == 0x80u;
}

// Above U+FFFF a pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper ten bits give D83D
// and lower ten DE00.
void appendUtf16(std::wstring& out, char32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(cp));
    }
}

// The code point of the sequence at text[i] and its length; surrogates are
// accepted (they stand for lone surrogates of a name), overlong forms not.
std::size_t decode(std::string_view text, std::size_t i, char32_t& cp)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    // C0 and C1 could only begin overlong forms, and F5 upwards would exceed U+10FFFF, so neither
    // is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        return 0;
    }
    // Written as a subtraction that can't wrap, because i is less than text.size().
    if (text.size() - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if (!isContinuation(c))
            return 0;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    // Indexed by length. It catches what the lead alone doesn't show: E0 80 80 is overlong, and F4
    // 90 80 80 is beyond U+10FFFF.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF)
        return 0;
    return length;
}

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

} // namespace

std::wstring widen(std::string_view text)
{
    std::wstring out;
    // Enough for any input: each byte yields at most one unit, and four bytes yield two.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = decode(text, i, cp);
        if (n == 0) {
            // A byte that begins no sequence: the replacement character.
            out.push_back(L'\xFFFD');
            // Steps one byte only, so a valid character right after a broken one isn't lost. A
            // cut-off E2 82 gives two replacement characters.
            ++i;
            continue;
        }
        appendUtf16(out, cp);
        i += n;
    }
    return out;
}

std::string narrow(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = static_cast<char16_t>(text[i]);
        // A high surrogate counts as half of a pair only when a low one follows; otherwise it is
        // encoded alone, D800 as ED A0 80.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600; the step after it
                // skips the low half.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        appendUtf8(out, cp);
    }
    return out;
}

} // namespace platform::win32
