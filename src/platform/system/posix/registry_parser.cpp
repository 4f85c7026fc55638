// Parsing Wine's registry text format into the tree of keys.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/base/ascii_case.h"
#include "platform/base/error.h"
#include "platform/system/posix/wine_registry_file.h"
#include "platform/system/posix/wine_registry_syntax.h"

namespace platform::posix {
namespace {

constexpr std::string_view kRootComment = ";; All keys relative to ";

// Hex bytes of one line ("2e,00,\"); true when a backslash continues them.
bool parseHexBytes(std::string_view s, std::string& out, bool& ok)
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

class Parser {
public:
    // Lines of content, the first of them line number firstLine.
    Parser(std::string_view content, const std::string& fileName, std::size_t firstLine = 1)
        : c_(content), fileName_(fileName), lineNo_(firstLine - 1)
    {
    }
    std::size_t lineNumber() const { return lineNo_; }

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
        }
    }

    // False when the rest of the file is not read (no header line).
    bool feed(std::string_view text);

private:
    void line(Parser& p, std::string_view s);

    RegistryFile& f_;
    const std::string& fileName_;
    bool tolerant_;
    bool filtered_ = false;
    std::vector<std::string> keep_;
    bool headerSeen_ = false;
    std::size_t lineNo_ = 1;
    std::int32_t current_ = -1;
    std::string path_;
    bool skipping_ = false;   // in the block of a key the filter does not keep
};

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
    while (p.nextLine()) {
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
            if (trimRight(s).ends_with('\\')) {
                try {
                    (void)p.value();
                } catch (const Error&) {
                }
            }
            return;
        }
        // A symbolic link is kept wherever it is, since it may lead into a
        // kept key; its values follow the mark.
        if (trimRight(s) != "#link")
            return;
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
