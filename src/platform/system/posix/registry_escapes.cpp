// Escaped text of Wine's registry files: key names between brackets, value
// names and strings between quotes.
#include <cstdio>

#include "platform/system/posix/wine_registry_file.h"
#include "platform/system/posix/wine_registry_syntax.h"
#include "platform/base/utf16.h"
#include "platform/base/utf8.h"
#include "platform/base/windows1252.h"

namespace platform::posix {

// Starts at i, just after any opening quote or bracket, and appends to out. True means the
// terminator was found and i is past it. With '\0' as terminator the whole of s is read and the
// result is true; otherwise running out of text gives false, with out holding what was decoded so
// far.
bool unescapeRegistryText(std::string_view s, std::size_t& i, char terminator, std::string& out)
{
    // Escapes give UTF-16 units, and two in a row may form one character, as \xd83d\xde00 does.
    // The sink joins them, so it must be flushed before anything is appended to out directly, or
    // the order would be lost.
    Utf16Decoder sink(out, LoneSurrogates::KeepEscapedBytes);
    while (i < s.size()) {
        std::size_t run = i;
        while (run < s.size() && s[run] != terminator && s[run] != '\\' &&
               static_cast<unsigned char>(s[run]) < 0x80)
            ++run;
        if (run > i) {
            sink.flush();
            out.append(s.substr(i, run - i));
            i = run;
            continue;
        }
        const char c = s[i];
        if (c == terminator && terminator != '\0') {
            ++i;
            sink.flush();
            return true;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            sink.flush();
            char32_t cp = 0;
            const std::size_t len = decodeUtf8(s, i, cp);
            if (len == 0) {
                // A byte that begins no valid UTF-8 sequence is taken alone as Windows-1252, and
                // reading goes on at the next byte.
                out += fromWindows1252(s.substr(i, 1));
                ++i;
            } else {
                out.append(s.substr(i, len));
                i += len;
            }
            continue;
        }
        // A backslash that ends the text has nothing to escape and is kept.
        if (c != '\\' || i + 1 >= s.size()) {
            sink.flush();
            out.push_back(c);
            ++i;
            continue;
        }
        const char e = s[i + 1];
        i += 2;
        switch (e) {
        case 'a': sink.unit(7); break;
        case 'b': sink.unit(8); break;
        case 'e': sink.unit(27); break;
        case 'f': sink.unit(12); break;
        case 'n': sink.unit(10); break;
        case 'r': sink.unit(13); break;
        case 't': sink.unit(9); break;
        case 'v': sink.unit(11); break;
        case 'x': {
            // At most four digits are taken: \x00e5b is the unit e5 and then the letter b. With no
            // digit at all the x stands for itself.
            std::uint32_t u = 0;
            int digits = 0;
            while (digits < 4 && i < s.size() && hexDigitValue(s[i]) >= 0) {
                u = u * 16 + static_cast<std::uint32_t>(hexDigitValue(s[i]));
                ++i, ++digits;
            }
            if (digits == 0)
                sink.unit('x');
            else
                sink.unit(u);
            break;
        }
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
            // At most three octal digits, the first already in e: \101 gives 65.
            std::uint32_t u = static_cast<std::uint32_t>(e - '0');
            for (int digits = 1; digits < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++digits)
                u = u * 8 + static_cast<std::uint32_t>(s[i++] - '0');
            sink.unit(u);
            break;
        }
        default:
            // \\, \", \[, \] and any other character stand for themselves.
            if (static_cast<unsigned char>(e) >= 0x80) {
                // Steps back onto the byte itself, so that the next turn decodes the whole UTF-8
                // sequence; only the backslash is dropped.
                i -= 1;
            } else {
                sink.unit(static_cast<unsigned char>(e));
            }
            break;
        }
    }
    sink.flush();
    return terminator == '\0';
}

std::string escapeRegistryText(std::string_view utf8, char quote, char quote2)
{
    // Indexed by the character's code: 7 gives a, 10 gives n, 27 gives e. A dot means there is no
    // letter and the code is written in octal.
    static const char escapes[33] = ".......abtnvfr.............e....";
    const std::vector<std::uint16_t> units = toUtf16Units(utf8);
    std::string out;
    out.reserve(utf8.size());
    char buf[16];
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint16_t c = units[i];
        const bool hasNext = i + 1 < units.size();
        const std::uint16_t next = hasNext ? units[i + 1] : 0;
        if (c > 127) {
            // The reader takes up to four hex digits, so the number is padded when a hex digit
            // follows: "åb" becomes \x00e5b, while "ås" can be \xe5s.
            const bool hexFollows = hasNext && next < 128 && hexDigitValue(static_cast<char>(next)) >= 0;
            std::snprintf(buf, sizeof buf, hexFollows ? "\\x%04x" : "\\x%x", c);
            out += buf;
        } else if (c < 32) {
            if (escapes[c] != '.') {
                out.push_back('\\');
                out.push_back(escapes[c]);
            } else {
                // The same care for octal: code 1 before the digit 2 is written \0012, since \12
                // would be read back as a line feed.
                const bool octalFollows = hasNext && next >= '0' && next <= '7';
                std::snprintf(buf, sizeof buf, octalFollows ? "\\%03o" : "\\%o", c);
                out += buf;
            }
        } else {
            const char ch = static_cast<char>(c);
            if (ch == '\\' || ch == quote || (quote2 != '\0' && ch == quote2))
                out.push_back('\\');
            out.push_back(ch);
        }
    }
    return out;
}

} // namespace platform::posix
