// Parsing Wine's registry text format into the tree of keys.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/ascii_case.h"
#include "platform/base/error.h"
#include "platform/system/posix/wine_registry_file.h"
#include "platform/system/posix/wine_registry_syntax.h"

namespace platform::posix {
namespace {

constexpr std::string_view kRootComment = ";; All keys relative to ";

// Takes the bytes of a value that is only passed over.
struct DiscardBytes {
    void push_back(char) {}
};

// Hex bytes of one line ("2e,00,\"); true when a backslash continues them.
template <typename Bytes>
bool parseHexBytes(std::string_view s, Bytes& out, bool& ok)
{
    ok = true;
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && isRegistryBlank(s[i]))
            ++i;
        if (i == s.size())
            return false;
        if (s[i] == '\\') {
            ok = trimRight(s.substr(i + 1)).empty();
            return ok;
        }
        int value = 0, digits = 0;
        while (digits < 2 && i < s.size() && hexDigitValue(s[i]) >= 0) {
            value = value * 16 + hexDigitValue(s[i]);
            ++i, ++digits;
        }
        if (digits == 0) {
            ok = false;
            return false;
        }
        out.push_back(static_cast<char>(value));
        while (i < s.size() && isRegistryBlank(s[i]))
            ++i;
        if (i == s.size())
            return false;
        if (s[i] == ',')
            ++i;
        else if (s[i] != '\\') {
            ok = false;
            return false;
        }
    }
}

// A hexadecimal number up to the closing parenthesis of "hex(" or "str(".
bool parseTypeNumber(std::string_view s, std::size_t& i, std::uint32_t& type)
{
    type = 0;
    int digits = 0;
    while (i < s.size() && hexDigitValue(s[i]) >= 0) {
        if (++digits > 8)
            return false;
        type = type * 16 + static_cast<std::uint32_t>(hexDigitValue(s[i]));
        ++i;
    }
    if (digits == 0 || i + 1 >= s.size() || s[i] != ')' || s[i + 1] != ':')
        return false;
    i += 2;
    return true;
}

// The line ends in text: sixteen bytes at a time where the processor has
// SSE2 (every x86-64), else eight.
std::size_t countLineEnds(std::string_view text)
{
    std::size_t n = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    while (i + 16 <= text.size()) {
        // Each compare adds 1 to the bytes that are line ends (as -1 taken
        // away), at most 255 times before the sums are gathered.
        __m128i sums = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= text.size(); ++k, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(bytes, newline));
        }
        const __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
        n += static_cast<std::size_t>(_mm_cvtsi128_si32(total)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
    }
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Fu;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t x = word ^ (kOnes * '\n');
        // 0x80 in each byte that is a line end; their number, summed by
        // the multiplication into the top byte.
        const std::uint64_t ends = ~(((x & kLow) + kLow) | x | kLow);
        n += static_cast<std::size_t>(((ends >> 7) * kOnes) >> 56);
    }
#endif
    for (; i < text.size(); ++i)
        n += text[i] == '\n';
    return n;
}

// How many of the first bytes of text, in lower case where they are A to Z,
// equal those of folded, eight at a time (a multiple of eight, or fewer
// where they differ).
std::size_t equalLowerAsciiPrefix(std::string_view text, std::string_view folded)
{
    if constexpr (std::endian::native != std::endian::little)
        return 0;
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    std::size_t j = 0;
    while (j + 8 <= text.size() && j + 8 <= folded.size()) {
        std::uint64_t word = 0;
        std::uint64_t want = 0;
        std::memcpy(&word, text.data() + j, 8);
        std::memcpy(&want, folded.data() + j, 8);
        // 0x80 in the bytes from 'A' to 'Z', moved to 0x20 to lower them.
        const std::uint64_t low = word & (kOnes * 0x7F);
        const std::uint64_t upper = (low + kOnes * (0x80 - 'A')) & ~(low + kOnes * (0x80 - 'Z' - 1)) & ~word &
                                    (kOnes * 0x80);
        const std::uint64_t differ = (word | upper >> 2) ^ want;
        if (differ != 0)
            return j + static_cast<std::size_t>(std::countr_zero(differ)) / 8;
        j += 8;
    }
    return j;
}

// In the block of a key that the parse passes over, it reads only the lines
// that begin (after blanks) with "[", "#link" lines and the lines a hex
// value continues onto. The start of the next line that begins with "[",
// when no line before it is one of the others; else pos, for the lines to be
// read one by one up to there (end).
std::size_t nextBracketLine(std::string_view text, std::size_t pos, std::size_t& end)
{
    std::size_t lineStart = text.size();
    for (std::size_t at = pos; at < text.size();) {
        const std::size_t bracket = text.find('[', at);
        if (bracket == std::string_view::npos)
            break;
        const std::size_t lineEnd = bracket == 0 ? std::string_view::npos : text.rfind('\n', bracket - 1);
        const std::size_t start = lineEnd == std::string_view::npos || lineEnd < pos ? pos : lineEnd + 1;
        if (trimLeft(text.substr(start, bracket - start)).empty()) {
            lineStart = start;
            break;
        }
        // No line of this one's begins with "[" any more.
        at = text.find('\n', bracket);
        if (at == std::string_view::npos)
            break;
        ++at;
    }
    end = lineStart;
    const std::string_view before = text.substr(pos, lineStart - pos);
    if (before.find("#link") != std::string_view::npos)
        return pos;
    // The line before it, which a hex value may continue from.
    if (lineStart > pos) {
        const std::size_t previousEnd = lineStart - 1;
        const std::size_t cut = previousEnd == pos ? std::string_view::npos : text.rfind('\n', previousEnd - 1);
        const std::size_t previousStart = cut == std::string_view::npos || cut < pos ? pos : cut + 1;
        if (trimRight(text.substr(previousStart, previousEnd - previousStart)).ends_with('\\'))
            return pos;
    }
    return lineStart;
}

class Parser {
public:
    // Lines of content, the first of them line number firstLine.
    Parser(std::string_view content, const std::string& fileName, std::size_t firstLine = 1)
        : c_(content), fileName_(fileName), lineNo_(firstLine - 1)
    {
    }
    std::size_t lineNumber() const { return lineNo_; }
    // Where the next line begins.
    std::size_t position() const { return pos_; }
    // Passes over the lines up to pos, the start of a line.
    void skipTo(std::size_t pos)
    {
        lineNo_ += countLineEnds(c_.substr(pos_, pos - pos_));
        pos_ = pos;
    }

    bool nextLine()
    {
        if (pos_ >= c_.size())
            return false;
        begin_ = pos_;
        const void* nl = std::memchr(c_.data() + pos_, '\n', c_.size() - pos_);
        const std::size_t stop = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - c_.data()) : c_.size();
        end_ = nl ? stop + 1 : stop;
        pos_ = end_;
        line_ = std::string_view(c_.data() + begin_, stop - begin_);
        if (!line_.empty() && line_.back() == '\r')
            line_.remove_suffix(1);
        ++lineNo_;
        return true;
    }

    std::string message(const std::string& why) const
    {
        return "Registerfilen \"" + fileName_ + "\" kan inte tolkas: rad " + std::to_string(lineNo_) + ": " + why;
    }
    [[noreturn]] void fail(const std::string& why) const { throw Error(message(why)); }

    std::string_view line() const { return line_; }
    std::size_t begin() const { return begin_; }
    std::size_t end() const { return end_; }

    RegistryValue value()
    {
        RegistryValue v;
        v.begin = begin_;
        const std::string_view s = trimLeft(line_);
        std::size_t i = 1;
        if (s[0] == '"' && !unescapeRegistryText(s, i, '"', v.name))
            fail("värdenamnet saknar avslutande citattecken");
        while (i < s.size() && isRegistryBlank(s[i]))
            ++i;
        if (i == s.size() || s[i] != '=')
            fail("likhetstecken saknas efter värdenamnet");
        ++i;
        while (i < s.size() && isRegistryBlank(s[i]))
            ++i;
        const std::string_view d = s.substr(i);
        std::size_t j = 0;
        if (d.starts_with('"') || d.starts_with("str(")) {
            v.type = kRegSz;
            if (d.starts_with("str(")) {
                j = 4;
                if (!parseTypeNumber(d, j, v.type))
                    fail("ogiltig värdetyp");
            }
            if (j >= d.size() || d[j] != '"')
                fail("citattecken saknas före strängen");
            ++j;
            v.text = true;
            if (!unescapeRegistryText(d, j, '"', v.data))
                fail("strängen saknar avslutande citattecken");
            if (!trimRight(d.substr(j)).empty())
                fail("oväntad text efter strängen");
        } else if (d.starts_with("dword:")) {
            v.type = kRegDword;
            const std::string_view digits = trimRight(d.substr(6));
            if (digits.empty() || digits.size() > 8)
                fail("ogiltigt dword-värde");
            std::uint32_t n = 0;
            for (const char c : digits) {
                if (hexDigitValue(c) < 0)
                    fail("ogiltigt dword-värde");
                n = n * 16 + static_cast<std::uint32_t>(hexDigitValue(c));
            }
            for (int k = 0; k < 4; ++k)
                v.data.push_back(static_cast<char>((n >> (8 * k)) & 0xFF));
        } else if (d.starts_with("hex:") || d.starts_with("hex(")) {
            v.type = kRegBinary;
            j = 4;
            if (d[3] == '(' && !parseTypeNumber(d, j, v.type))
                fail("ogiltig värdetyp");
            bool ok = true;
            bool more = parseHexBytes(d.substr(j), v.data, ok);
            while (ok && more) {
                if (!nextLine())
                    fail("filen slutar mitt i ett värde");
                more = parseHexBytes(line_, v.data, ok);
            }
            if (!ok)
                fail("ogiltiga hexadecimala byte");
        } else {
            fail("okänd värdetyp");
        }
        v.end = end_;
        return v;
    }

    // Passes over the value on this line and the lines that continue it, as
    // value() reads them, keeping nothing; a line value() refuses ends it.
    void skipValue()
    {
        const std::string_view s = trimLeft(line_);
        std::size_t i = 1;
        if (s[0] == '"') {
            // To the closing quote; a backslash escapes the ASCII character
            // after it.
            while (i < s.size() && s[i] != '"')
                i += s[i] == '\\' && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0x80 ? 2 : 1;
            if (i >= s.size())
                return;
            ++i;
        }
        while (i < s.size() && isRegistryBlank(s[i]))
            ++i;
        if (i == s.size() || s[i] != '=')
            return;
        ++i;
        while (i < s.size() && isRegistryBlank(s[i]))
            ++i;
        const std::string_view d = s.substr(i);
        // Only hex values go on past their line.
        if (!d.starts_with("hex:") && !d.starts_with("hex("))
            return;
        std::size_t j = 4;
        std::uint32_t type = 0;
        if (d[3] == '(' && !parseTypeNumber(d, j, type))
            return;
        DiscardBytes none;
        bool ok = true;
        bool more = parseHexBytes(d.substr(j), none, ok);
        while (ok && more && nextLine())
            more = parseHexBytes(line_, none, ok);
    }

private:
    std::string_view c_;
    const std::string& fileName_;
    std::size_t pos_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::string_view line_;
    std::size_t lineNo_ = 0;
};

// Whether a key path is at or under one of the folded, normalised paths.
// A plain ASCII path, as nearly every key is, is compared where it stands.
bool underOneOf(std::string_view path, const std::vector<std::string>& folded)
{
    const bool plain = !path.empty() && path.front() != '\\' && path.back() != '\\' &&
                       path.find("\\\\") == std::string_view::npos &&
                       std::all_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string normal;
    if (!plain) {
        normal = foldRegistryName(normalizeRegistryPath(path));
        path = normal;
    }
    for (const std::string& p : folded) {
        if (path.size() < p.size() || (path.size() > p.size() && path[p.size()] != '\\'))
            continue;
        std::size_t i = 0;
        while (i < p.size() && platform::lowerAscii(path[i]) == p[i])
            ++i;
        if (i == p.size())
            return true;
    }
    return false;
}

} // namespace

// One parse, fed the file's text in pieces that each end at a line end.
class RegistryFile::Parse {
public:
    Parse(RegistryFile& f, const std::string& fileName, Parsing parsing, const std::vector<std::string>* keep)
        : f_(f), fileName_(fileName), tolerant_(parsing == Parsing::Tolerant)
    {
        if (keep != nullptr) {
            filtered_ = true;
            for (const std::string& path : *keep)
                keep_.push_back(foldRegistryName(normalizeRegistryPath(path)));
            // Each kept path as a header writes it, for the raw comparison:
            // only when every one is plain printable ASCII.
            rawKeep_ = !keep_.empty();
            for (const std::string& path : keep_) {
                std::string raw;
                for (const char c : path) {
                    rawKeep_ = rawKeep_ && c >= 0x20 && c < 0x7F && c != ']';
                    raw += c == '\\' ? std::string_view("\\\\") : std::string_view(&c, 1);
                }
                rawKeep_ = rawKeep_ && !path.empty();
                rawKeepPaths_.push_back(std::move(raw));
            }
        }
    }

    // False when the rest of the file is not read (no header line).
    bool feed(std::string_view text);

private:
    void line(Parser& p, std::string_view s);
    bool plainHeaderOutsideFilter(std::string_view s) const;

    RegistryFile& f_;
    const std::string& fileName_;
    bool tolerant_;
    bool filtered_ = false;
    std::vector<std::string> keep_;
    std::vector<std::string> rawKeepPaths_;
    bool rawKeep_ = false;
    bool headerSeen_ = false;
    std::size_t lineNo_ = 1;
    std::int32_t current_ = -1;
    std::string path_;
    bool skipping_ = false;   // in the block of a key the filter does not keep
    // A header passed over without unescaping its name: its line, for a
    // symbolic link that may follow.
    std::string skippedHeader_;
    bool pathPending_ = false;
};

// Most headers of a large file are plain ASCII names between escaped
// backslashes, and most differ from every kept path within a few
// characters: those are judged on the raw text against the kept paths as a
// header writes them, without unescaping. A difference at a plain character
// is one in the path (a closing bracket ends it short); at a backslash, a
// byte beyond ASCII or within a separator it is left to the full reading, as
// is a name that matches a kept path to its end. False when the key may be
// kept, or the name needs the full reading to tell.
bool RegistryFile::Parse::plainHeaderOutsideFilter(std::string_view s) const
{
    if (!rawKeep_ || s.size() < 2 || s[1] == '\\')
        return false;
    const std::string_view name = s.substr(1);
    for (const std::string& p : rawKeepPaths_) {
        std::size_t j = equalLowerAsciiPrefix(name, p);
        while (j < p.size() && j < name.size()) {
            const char c = name[j];
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != p[j])
                break;
            ++j;
        }
        if (j == name.size())
            return false; // the line ends within the name
        const char c = name[j];
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return false;
        if (j == p.size() ? c == ']' : p[j] == '\\' && p[j - 1] == '\\')
            return false; // the kept path itself, or an escape where it has a separator
    }
    std::size_t i = 1;
    // A bracket that no backslash comes right before is no escaped character,
    // so the name ends there or before: Wine writes the time of the change
    // after it. Else the bracket is looked for as the full reading would.
    const std::size_t last = s.rfind(']');
    if (last == std::string_view::npos || last < i)
        return false;
    if (s[last - 1] != '\\')
        return true;
    while (i < s.size() && s[i] != ']')
        i += s[i] == '\\' && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0x80 ? 2 : 1;
    return i < s.size();
}

bool RegistryFile::Parse::feed(std::string_view text)
{
    Parser p(text, fileName_, lineNo_);
    if (!headerSeen_) {
        if (!p.nextLine())
            return true;
        headerSeen_ = true;
        if (trimRight(p.line()) != kRegistryHeader) {
            const std::string why = "rubriken \"" + std::string(kRegistryHeader) + "\" saknas";
            if (!tolerant_)
                p.fail(why);
            f_.problem_ = p.message(why);
            f_.skipped_ = 1;
            return false;
        }
    }
    // Lines up to here are read one by one, even while a key is passed over.
    std::size_t readOneByOne = 0;
    for (;;) {
        if (skipping_ && p.position() >= readOneByOne) {
            std::size_t next = nextBracketLine(text, p.position(), readOneByOne);
            // Each header there that the raw judgement passes over is passed
            // over here with its block, while nothing in the block matters.
            while (next == readOneByOne && next < text.size()) {
                const std::size_t lineEnd = text.find('\n', next);
                const std::size_t after = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
                if (!plainHeaderOutsideFilter(trimLeft(text.substr(next, after - next))))
                    break;
                std::size_t end = 0;
                const std::size_t following = nextBracketLine(text, after, end);
                if (following != end)
                    break; // its block is read line by line, from its header on
                next = following;
                readOneByOne = end;
            }
            p.skipTo(next);
        }
        if (!p.nextLine())
            break;
        const std::string_view s = trimLeft(p.line());
        if (trimRight(s).empty())
            continue;
        try {
            line(p, s);
        } catch (const Error& e) {
            if (!tolerant_)
                throw;
            if (f_.skipped_++ == 0)
                f_.problem_ = e.what();
        }
        if (current_ >= 0)
            f_.keys_[static_cast<std::size_t>(current_)].blockEnd = p.end();
    }
    lineNo_ = p.lineNumber() + 1;
    return true;
}

void RegistryFile::Parse::line(Parser& p, std::string_view s)
{
    if (skipping_ && s[0] != '[') {
        // A value is passed over with the lines that continue it, which may
        // begin with "[" and are no key; only a line that ends in a
        // backslash can be continued.
        if (s[0] == '"' || s[0] == '@') {
            if (trimRight(s).ends_with('\\'))
                p.skipValue();
            return;
        }
        // A symbolic link is kept wherever it is, since it may lead into a
        // kept key; its values follow the mark.
        if (trimRight(s) != "#link")
            return;
        if (pathPending_) {
            std::size_t i = 1;
            unescapeRegistryText(skippedHeader_, i, ']', path_);
            pathPending_ = false;
        }
        skipping_ = false;
        current_ = f_.ensureKey(path_);
        f_.keys_[static_cast<std::size_t>(current_)].stated = true;
    }
    switch (s[0]) {
    case '[': {
        std::size_t i = 1;
        path_.clear();
        current_ = -1;   // the values after a broken header have no key
        skipping_ = false;
        pathPending_ = false;
        if (filtered_ && plainHeaderOutsideFilter(s)) {
            skippedHeader_.assign(s);
            pathPending_ = true;
            skipping_ = true;
            break;
        }
        if (!unescapeRegistryText(s, i, ']', path_))
            p.fail("nyckelnamnet saknar avslutande hakparentes");
        // Wine writes the time of the last change after the name; it reads
        // past anything else there.
        if (!tolerant_)
            for (const char c : trimRight(s.substr(i)))
                if (!isRegistryBlank(c) && (c < '0' || c > '9'))
                    p.fail("oväntad text efter nyckelnamnet");
        if (filtered_ && !underOneOf(path_, keep_)) {
            skipping_ = true;
            break;
        }
        current_ = f_.ensureKey(path_);
        f_.keys_[static_cast<std::size_t>(current_)].stated = true;
        break;
    }
    case '@':
    case '"': {
        if (current_ < 0)
            p.fail("värde utanför en nyckel");
        RegistryValue v = p.value();
        f_.keys_[static_cast<std::size_t>(current_)].values.push_back(std::move(v));
        break;
    }
    case ';':
        if (current_ < 0 && s.starts_with(kRootComment)) {
            std::size_t i = kRootComment.size();
            std::string root;
            unescapeRegistryText(trimRight(s), i, '\0', root);
            f_.root_ = normalizeRegistryPath(root);
        }
        break;
    case '#':
        if (current_ >= 0 && trimRight(s) == "#link")
            f_.keys_[static_cast<std::size_t>(current_)].link = true;
        break;
    default:
        p.fail("oväntad rad");
    }
}

RegistryFile RegistryFile::parse(std::string content, const std::string& fileName, Parsing parsing)
{
    RegistryFile f;
    f.content_ = std::move(content);
    Parse(f, fileName, parsing, nullptr).feed(f.content_);
    return f;
}

std::size_t RegistryFile::lastPieceEnd(std::string_view text)
{
    for (std::size_t nl = text.rfind("\n["); nl != std::string_view::npos;) {
        const std::size_t before = nl == 0 ? std::string_view::npos : text.rfind('\n', nl - 1);
        const std::size_t lineStart = before == std::string_view::npos ? 0 : before + 1;
        const std::string_view line = trimRight(text.substr(lineStart, nl - lineStart));
        if (line.empty() || line.back() != '\\')
            return nl + 1;
        if (nl == 0)
            break;
        nl = text.rfind("\n[", nl - 1);
    }
    return std::string_view::npos;
}

RegistryFile RegistryFile::parseSubtrees(const std::function<bool(std::string& piece)>& read,
                                         const std::string& fileName, const std::vector<std::string>& subtrees)
{
    RegistryFile f;
    Parse parse(f, fileName, Parsing::Tolerant, &subtrees);
    std::string piece;
    while (read(piece))
        if (!parse.feed(piece))
            break;
    return f;
}

} // namespace platform::posix
