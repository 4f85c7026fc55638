// Which addresses may be opened as web pages. The addresses come from data
// files and the registry, so only plain web addresses pass: nothing that the
// desktop could take for a local file, a program or a script.
#include <cstdint>
#include <string_view>

#include "platform/base/ascii_case.h"
#include "platform/system/shell.h"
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

constexpr std::string_view wwwPrefix = "www.";

// Whether the part of an address after its scheme names a host the way it
// reads: a host that is there and does not begin with "-", and no user part
// ("www.@evil.example" opens evil.example).
bool hasPlainHost(std::string_view rest)
{
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos)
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
