#pragma once
// Pieces of Wine's registry text format shared by the parser, the editor and
// the key tree: blanks, hexadecimal digits, escaped text, key paths.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::posix {

inline constexpr std::string_view kRegistryHeader = "WINE REGISTRY Version 2";

inline bool isRegistryBlank(char c) { return c == ' ' || c == '\t'; }

inline int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline std::string_view trimLeft(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && isRegistryBlank(s[i]))
        ++i;
    return s.substr(i);
}

inline std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && (isRegistryBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Reads escaped text from s[i] up to the unescaped terminator, which is
// consumed; false when the terminator does not come. A terminator of '\0'
// reads to the end. Raw bytes beyond ASCII are UTF-8, or else Windows-1252.
bool unescapeRegistryText(std::string_view s, std::size_t& i, char terminator, std::string& out);

// Calls f(start, name) for each non-empty component of a key path, until f
// returns false.
template <typename F>
void forEachComponent(std::string_view path, F&& f)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t cut = path.find('\\', start);
        if (cut == std::string_view::npos)
            cut = path.size();
        if (cut > start && !f(start, path.substr(start, cut - start)))
            return;
        start = cut + 1;
    }
}

// Whether two names are equal without regard to case, as Wine compares them.
bool equalRegistryNames(std::string_view a, std::string_view b);

// The key of a child in the tree's index: the parent's index, then the
// folded name.
void childIndexKey(std::string& buf, std::int32_t parent, std::string_view name);

} // namespace platform::posix
