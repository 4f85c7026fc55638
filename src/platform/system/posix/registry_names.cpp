// Key and value names: case folding as Wine compares and orders them, and
// key paths.
#include "platform/base/ascii_case.h"
#include "platform/system/posix/wine_registry_file.h"
#include "platform/system/posix/wine_registry_syntax.h"
#include "platform/base/utf8.h"

namespace platform::posix {
namespace {

// The lower-case letter of c where c is one of a pair of letters that fold;
// Wine compares and orders names by their lower-case letters.
char32_t foldChar(char32_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(lowerAscii(static_cast<char>(c)));
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        if (c <= 0x12F || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return c | 1;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c % 2 == 1) ? c + 1 : c;
        return c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

bool isAscii(std::string_view s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string foldRegistryName(std::string_view name)
{
    // Every pair folded here has the same UTF-8 length, so a folded path has
    // its separators where the original has them.
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(name, i, cp);
        if (len == 0) {
            out.push_back(name[i++]);
            continue;
        }
        appendUtf8(out, foldChar(cp));
        i += len;
    }
    return out;
}

bool equalRegistryNames(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (isAscii(a) && isAscii(b))
        return equalsIgnoringAsciiCase(a, b);
    return foldRegistryName(a) == foldRegistryName(b);
}

void childIndexKey(std::string& buf, std::int32_t parent, std::string_view name)
{
    buf.assign(reinterpret_cast<const char*>(&parent), sizeof parent);
    if (!isAscii(name)) {
        buf += foldRegistryName(name);
        return;
    }
    for (char c : name)
        buf.push_back(upperAscii(c));
}

std::string normalizeRegistryPath(std::string_view path)
{
    std::string out;
    forEachComponent(path, [&](std::size_t, std::string_view name) {
        if (!out.empty())
            out.push_back('\\');
        out.append(name);
        return true;
    });
    return out;
}

} // namespace platform::posix
