// Which addresses may be opened as web pages. The addresses come from data
// files and the registry, so only plain web addresses pass: nothing that the
// desktop could take for a local file, a program or a script.
#include <cstdint>
#include <string_view>

#include "platform/ascii_case.h"
#include "platform/shell.h"
#include "platform/shell_address.h"
#include "platform/utf8.h"

namespace platform {
namespace {

bool isSpaceOrControl(std::uint32_t c)
{
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200B)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000
        || c == 0xFEFF;
}

// Whether text is valid UTF-8 without whitespace or control characters.
bool isPrintableUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(text, i, c);
        if (length == 0 || isSpaceOrControl(c))
            return false;
        i += length;
    }
    return true;
}

constexpr std::string_view wwwPrefix = "www.";

} // namespace

bool isWebAddress(const std::string& address)
{
    if (!isPrintableUtf8(address))
        return false;
    for (const std::string_view scheme : {"http://", "https://", "ftp://"}) {
        if (startsWithIgnoringAsciiCase(address, scheme)) {
            // A host must follow.
            const std::string_view rest = std::string_view(address).substr(scheme.size());
            return !rest.empty() && rest.front() != '/' && rest.front() != '?'
                && rest.front() != '#';
        }
    }
    return startsWithIgnoringAsciiCase(address, wwwPrefix) && address.size() > wwwPrefix.size();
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
