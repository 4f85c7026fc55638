// Which addresses may be opened as web pages. The addresses come from data
// files and the registry, so only plain web addresses pass: nothing that the
// desktop could take for a local file, a program or a script.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/shell.h"
#include "platform/shell_address.h"

namespace platform {
namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool isSpaceOrControl(std::uint32_t c)
{
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200B)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000
        || c == 0xFEFF;
}

// Whether text is valid UTF-8 without whitespace or control characters.
bool isPrintableUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07u;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            c = (c << 6) | (next & 0x3Fu);
        }
        static constexpr std::array<std::uint32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        if (isSpaceOrControl(c))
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
        if (startsWithIgnoringCase(address, scheme)) {
            // A host must follow.
            const std::string_view rest = std::string_view(address).substr(scheme.size());
            return !rest.empty() && rest.front() != '/' && rest.front() != '?'
                && rest.front() != '#';
        }
    }
    return startsWithIgnoringCase(address, wwwPrefix) && address.size() > wwwPrefix.size();
}

std::string browserAddress(const std::string& address)
{
    if (!isWebAddress(address))
        return {};
    if (startsWithIgnoringCase(address, wwwPrefix))
        return "http://" + address;
    return address;
}

} // namespace platform
