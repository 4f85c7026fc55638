#pragma once
// One registry file in Wine's text format ("WINE REGISTRY Version 2"), parsed
// into a tree of keys, with the means to change one value while leaving every
// other byte of the file as it was.
//
// Key paths here are relative to the file's root, components separated by a
// single backslash, no leading or trailing one ("Software\Kanalgrus\Klippvu").
// Key and value names compare without regard to case: A to Z and the simple
// letter pairs of Latin-1, Latin Extended-A, Greek and Cyrillic.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::posix {

enum RegistryType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegLink = 6,
    kRegMultiSz = 7,
};

struct RegistryValue {
    std::string name;         // UTF-8; empty for the default value "@"
    std::uint32_t type = kRegNone;
    bool text = false;        // data is UTF-8 text (a quoted form), else raw bytes
    std::string data;         // the text without terminator, or the bytes
    std::size_t begin = 0;    // its lines in the file, end just past the last
    std::size_t end = 0;
};

struct RegistryKey {
    std::string name;                    // last path component as written
    std::int32_t parent = -1;
    std::vector<std::int32_t> children;  // in order of first appearance in the file
    std::vector<RegistryValue> values;   // in file order; a repeated name: the last counts
    bool stated = false;                 // has a header line (else only implied by a subkey)
    bool link = false;                   // "#link": a symbolic link to another key
    std::size_t blockEnd = 0;            // just past the last non-blank line of its block
};

class RegistryFile {
public:
    // An empty registry (a file that does not exist).
    RegistryFile();

    // Strict: a syntax error raises platform::Error naming fileName and the
    // line. Tolerant, as Wine loads its own files: a line that fits no form is
    // passed over (and the values after a broken key header with it), text
    // after a key's name is ignored, and a file without the header line is
    // an empty registry. Empty text is an empty registry either way.
    enum class Parsing { Strict, Tolerant };
    static RegistryFile parse(std::string content, const std::string& fileName, Parsing parsing = Parsing::Strict);

    // A tolerant parse that keeps only the keys at or under the subtrees
    // (and the symbolic links anywhere, with their values), and not the
    // text: a huge file costs only what is kept. read gives the file's text
    // in order, in pieces that each end at a line end (false at the end).
    // Such a file cannot be changed (withKey, withValue).
    static RegistryFile parseSubtrees(const std::function<bool(std::string& piece)>& read,
                                      const std::string& fileName, const std::vector<std::string>& subtrees);

    // The last place in text where a piece for parseSubtrees() may end: after
    // the line end before the last line that begins with "[" and does not
    // follow a line ending in a backslash, which continues a hex value onto
    // it. npos when there is none.
    static std::size_t lastPieceEnd(std::string_view text);

    // What tolerant parsing passed over: the number of lines, the first's error.
    std::size_t skippedLines() const { return skipped_; }
    const std::string& problem() const { return problem_; }

    const std::string& content() const { return content_; }
    // The root named by ";; All keys relative to ...", e.g. "REGISTRY\Machine".
    const std::string& root() const { return root_; }

    // The key at the path, -1 when absent; "" is the root (index 0).
    std::int32_t find(std::string_view path) const;
    const RegistryKey& key(std::int32_t index) const { return keys_[static_cast<std::size_t>(index)]; }
    // The last value of that name in the key, nullptr when absent.
    const RegistryValue* findValue(std::int32_t key, std::string_view name) const;
    // The path with symbolic links of this file followed (at most 16 hops);
    // a link that leads out of the file's root is not followed.
    std::string resolve(std::string_view path) const;

    // The file's text with the key present; the text as it is when the key
    // already has a header.
    std::string withKey(std::string_view path) const;
    // The file's text with the value set (the key created when needed): its
    // own lines are replaced, or a line is added at the end of the key's block.
    std::string withValue(std::string_view path, const RegistryValue& value) const;

    // A header for a new file.
    static std::string emptyFileText();

private:
    class Parse;
    std::int32_t ensureKey(std::string_view path);
    std::string newKeyText(std::string_view path) const;

    std::string content_;
    std::string root_;
    std::vector<RegistryKey> keys_;
    std::size_t skipped_ = 0;
    std::string problem_;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> index_; // parent index + folded name -> key
};

// A path with empty components dropped ("\A\\B\" gives "A\B").
std::string normalizeRegistryPath(std::string_view path);

// Case folding of key and value names (to lower case, as Wine compares
// and orders them), on UTF-8.
std::string foldRegistryName(std::string_view name);

// Text as Wine writes it between quotes: \\, \" (and the extra quote
// character), C escapes for controls, \x escapes for all beyond ASCII.
std::string escapeRegistryText(std::string_view utf8, char quote, char quote2 = '\0');
// One value line as Wine writes it, newline included: "name"="text",
// "name"=dword:0000000a, "name"=hex(N):... with continuation lines.
std::string formatRegistryValue(const RegistryValue& value);

} // namespace platform::posix
