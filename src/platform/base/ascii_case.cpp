/*
 * Folds and compares whole texts with the one-character functions of the header, so no comparison
 * needs a folded copy. The prefix test cuts the text to the prefix's length and leaves the rest to
 * the equality test.
 */
#include "platform/base/ascii_case.h"

#include <algorithm>

namespace platform {

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

std::string upperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = upperAscii(c);
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // The sizes must match first, as std::equal reads b for as long as a lasts.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
        && equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool lessIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Where char is signed, the byte 0xC3 would be -61 and sort before "a" (97); unsigned it
        // is 195 and sorts after.
        return static_cast<unsigned char>(lowerAscii(x)) < static_cast<unsigned char>(lowerAscii(y));
    });
}

} // namespace platform
