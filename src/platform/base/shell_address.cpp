// Which addresses may be opened as web pages. The addresses come from data
// files and the registry, so only plain web addresses pass: nothing that the
// desktop could take for a local file, a program or a script.
#include <cstdint>
#include <string_view>

#include "platform/base/ascii_case.h"
#include "platform/base/shell_address.h"
#include "platform/base/utf8.h"

namespace platform {
namespace {

bool isSpaceOrControl(std::uint32_t c)
{
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200B)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000
        || c == 0xFEFF;
}

// The marks and overrides that change the direction text is shown in: with
// them an address can read as another.
bool isBidirectionalControl(std::uint32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Whether text is valid UTF-8 without whitespace, control characters or
// direction controls.
bool isPrintableUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(text, i, c);
        if (length == 0 || isSpaceOrControl(c) || isBidirectionalControl(c))
            return false;
        i += length;
    }
    return true;
}

// Characters that a browser, or a reader, takes for the end of the host: a
// backslash (read as "/" by browsers) and the look-alikes of "/", "\\",
// "?", "#" and "@". In the host they make an address read as another.
bool endsHostToTheEye(char32_t c)
{
    switch (c) {
    case U'\\':
    case 0x2044: case 0x2215: case 0x2571: case 0x29F8: case 0xFF0F:   // slashes
    case 0x2216: case 0x29F5: case 0x29F9: case 0xFE68: case 0xFF3C:   // backslashes
    case 0xFE56: case 0xFF1F: case 0xFE5F: case 0xFF03: case 0xFE6B: case 0xFF20:
        return true;
    default:
        return false;
    }
}

// The scripts whose letters look like Latin ones; a host label that mixes
// two of them ("www.\u0430pple.com" with a Cyrillic a) reads as another.
enum class Script { None, Latin, Greek, Cyrillic, Armenian, Hebrew, Arabic };

Script scriptOf(char32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
        (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
        return Script::Latin;
    if ((c >= 0x370 && c <= 0x3FF) || (c >= 0x1F00 && c <= 0x1FFF))
        return Script::Greek;
    if ((c >= 0x400 && c <= 0x52F) || (c >= 0x1C80 && c <= 0x1C8F) || (c >= 0x2DE0 && c <= 0x2DFF) ||
        (c >= 0xA640 && c <= 0xA69F))
        return Script::Cyrillic;
    if (c >= 0x530 && c <= 0x58F)
        return Script::Armenian;
    if (c >= 0x590 && c <= 0x5FF)
        return Script::Hebrew;
    if ((c >= 0x600 && c <= 0x6FF) || (c >= 0x750 && c <= 0x77F))
        return Script::Arabic;
    return Script::None; // digits, hyphens, and scripts that do not pass for Latin
}

// Whether the host is free of look-alike separators and every label of it
// keeps to one of the scripts above.
bool readsAsItIs(std::string_view host)
{
    Script label = Script::None;
    for (std::size_t i = 0; i < host.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(host, i, c);
        if (length == 0 || endsHostToTheEye(c))
            return false;
        i += length;
        if (c == '.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61) {
            label = Script::None;
            continue;
        }
        const Script script = scriptOf(c);
        if (script == Script::None)
            continue;
        if (label != Script::None && label != script)
            return false;
        label = script;
    }
    return true;
}

constexpr std::string_view wwwPrefix = "www.";

// Whether the part of an address after its scheme names a host the way it
// reads: a host that is there and does not begin with "-", no user part
// ("www.@evil.example" opens evil.example), no backslash or look-alike of a
// separator, and no label that mixes scripts.
bool hasPlainHost(std::string_view rest)
{
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos || !readsAsItIs(authority))
        return false;
    std::string_view host = authority;
    if (host.starts_with('['))
        host = host.substr(0, host.find(']') + 1);   // an IPv6 literal, its colons included
    else
        host = host.substr(0, host.find(':'));
    return !host.empty() && host.front() != '-' && host.front() != '.';
}

} // namespace

bool isWebAddress(const std::string& address)
{
    if (!isPrintableUtf8(address))
        return false;
    for (const std::string_view scheme : {"http://", "https://", "ftp://"})
        if (startsWithIgnoringAsciiCase(address, scheme))
            return hasPlainHost(std::string_view(address).substr(scheme.size()));
    return startsWithIgnoringAsciiCase(address, wwwPrefix) && address.size() > wwwPrefix.size() &&
           hasPlainHost(address);
}

std::string browserAddress(const std::string& address)
{
    if (!isWebAddress(address))
        return {};
    if (startsWithIgnoringAsciiCase(address, wwwPrefix))
        return "http://" + address;
    return address;
}

} // namespace platform
