// Changing a registry file's text: one value line or one key header added
// or replaced, every other byte as it was.
#include <cstdio>
#include <ctime>

#include "platform/system/posix/wine_registry_file.h"
#include "platform/system/posix/wine_registry_syntax.h"

namespace platform::posix {

// A value takes one of three forms. Text goes between quotes, with str(type) in front unless it is
// a plain string. A dword of exactly four bytes becomes dword:. All else is listed as hex bytes,
// so a dword with another number of bytes still keeps its data as it is.
std::string formatRegistryValue(const RegistryValue& value)
{
    std::string out;
    if (value.name.empty()) {
        out.push_back('@');
    } else {
        out.push_back('"');
        out += escapeRegistryText(value.name, '"');
        out.push_back('"');
    }
    out.push_back('=');
    char buf[32];
    if (value.text) {
        if (value.type != kRegSz) {
            std::snprintf(buf, sizeof buf, "str(%x):", value.type);
            out += buf;
        }
        out.push_back('"');
        out += escapeRegistryText(value.data, '"');
        out.push_back('"');
    } else if (value.type == kRegDword && value.data.size() == 4) {
        // The data is little-endian, so the loop starts at the last byte: 2a 00 00 00 gives
        // dword:0000002a.
        std::uint32_t n = 0;
        for (int k = 3; k >= 0; --k)
            n = (n << 8) | static_cast<unsigned char>(value.data[static_cast<std::size_t>(k)]);
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += buf;
    } else {
        if (value.type == kRegBinary)
            out += "hex:";
        else {
            std::snprintf(buf, sizeof buf, "hex(%x):", value.type);
            out += buf;
        }
        // The column counts the name too. A line is broken only after a comma, so the last byte is
        // never followed by a continuation; the next line starts at column 2 after its two spaces.
        std::size_t column = out.size();
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(value.data[i]));
            out += buf;
            column += 2;
            if (i + 1 < value.data.size()) {
                out.push_back(',');
                if (++column > 76) {
                    out += "\\\n  ";
                    column = 2;
                }
            }
        }
    }
    out.push_back('\n');
    return out;
}

std::string RegistryFile::newKeyText(std::string_view path) const
{
    // Seconds since 1970 become 100 ns steps since 1601: second 1 gives 116444736010000000. The
    // header takes the seconds in decimal, the #time line the steps in hex.
    const auto now = static_cast<unsigned long long>(std::time(nullptr));
    const unsigned long long filetime = now * 10000000ULL + 116444736000000000ULL;
    char buf[64];
    std::snprintf(buf, sizeof buf, "] %llu\n#time=%llx\n", now, filetime);
    std::string out = "[";
    out += escapeRegistryText(normalizeRegistryPath(path), '[', ']');
    out += buf;
    return out;
}

std::string RegistryFile::emptyFileText()
{
    return std::string(kRegistryHeader) + "\n";
}

std::string RegistryFile::withKey(std::string_view path) const
{
    // A key can be found without being stated; it then still gets a header of its own.
    const std::int32_t index = find(path);
    if (index >= 0 && keys_[static_cast<std::size_t>(index)].stated)
        return content_;
    std::string out = content_.empty() ? emptyFileText() : content_;
    if (out.back() != '\n')
        out.push_back('\n');
    return out + "\n" + newKeyText(path);
}

std::string RegistryFile::withValue(std::string_view path, const RegistryValue& value) const
{
    const std::string line = formatRegistryValue(value);
    const std::int32_t index = find(path);
    // withKey ends the text with the new header here, so the value line put after it belongs to
    // that key.
    if (index < 0 || !keys_[static_cast<std::size_t>(index)].stated)
        return withKey(path) + line;
    // The offsets hold for this object's text only. A second change needs the returned text parsed
    // anew, as applyAll does.
    if (const RegistryValue* old = findValue(index, value.name))
        return content_.substr(0, old->begin) + line + content_.substr(old->end);
    const std::size_t at = keys_[static_cast<std::size_t>(index)].blockEnd;
    // Without this newline the value would be joined to an unfinished last line.
    const bool newlineFirst = at > 0 && content_[at - 1] != '\n';
    return content_.substr(0, at) + (newlineFirst ? "\n" : "") + line + content_.substr(at);
}

} // namespace platform::posix
