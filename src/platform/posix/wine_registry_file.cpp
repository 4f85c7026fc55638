#include "platform/posix/wine_registry_file.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/error.h"
#include "platform/utf8.h"
#include "platform/windows1252.h"

namespace platform::posix {
namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";
constexpr std::string_view kRootComment = ";; All keys relative to ";
// Bounds resolve() when links form a cycle; the path reached after the last hop is then returned.
constexpr int kMaxLinkHops = 16;

bool isSpace(char c) { return c == ' ' || c == '\t'; }

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view trimLeft(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i]))
        ++i;
    return s.substr(i);
}

std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && (isSpace(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// UTF-16 code units to UTF-8. A lone low surrogate 0xDC80..0xDCFF stands for
// the byte it carries (how text that was not UTF-8 is kept); other lone
// surrogates become U+FFFD.
class Utf16Sink {
public:
    explicit Utf16Sink(std::string& out) : out_(out) {}
    void unit(std::uint32_t u)
    {
        if (u >= 0xD800 && u <= 0xDBFF) {
            flush();
            high_ = u;
            return;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            if (high_ != 0) {
                appendUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
                high_ = 0;
            } else if (u >= 0xDC80 && u <= 0xDCFF) {
                out_.push_back(static_cast<char>(u - 0xDC00));
            } else {
                appendUtf8(out_, 0xFFFD);
            }
            return;
        }
        flush();
        appendUtf8(out_, u);
    }
    void flush()
    {
        if (high_ != 0)
            appendUtf8(out_, 0xFFFD);
        high_ = 0;
    }

private:
    std::string& out_;
    std::uint32_t high_ = 0;
};

// UTF-8 to UTF-16 code units; a byte that is not part of a well-formed
// sequence becomes the lone surrogate 0xDC00 + byte.
std::vector<std::uint16_t> toUtf16(std::string_view s)
{
    std::vector<std::uint16_t> units;
    units.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(s, i, cp);
        if (len == 0) {
            units.push_back(static_cast<std::uint16_t>(0xDC00 + static_cast<unsigned char>(s[i])));
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(cp));
        }
    }
    return units;
}

// Reads escaped text from s[i] up to the unescaped terminator, which is
// consumed; false when the terminator does not come. A terminator of '\0'
// reads to the end. Raw bytes beyond ASCII are UTF-8, or else Windows-1252.
bool unescape(std::string_view s, std::size_t& i, char terminator, std::string& out)
{
    Utf16Sink sink(out);
    while (i < s.size()) {
        std::size_t run = i;
        while (run < s.size() && s[run] != terminator && s[run] != '\\' &&
               static_cast<unsigned char>(s[run]) < 0x80)
            ++run;
        if (run > i) {
            sink.flush();
            out.append(s.substr(i, run - i));
            i = run;
            continue;
        }
        const char c = s[i];
        if (c == terminator && terminator != '\0') {
            ++i;
            sink.flush();
            return true;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            sink.flush();
            char32_t cp = 0;
            const std::size_t len = decodeUtf8(s, i, cp);
            if (len == 0) {
                out += fromWindows1252(s.substr(i, 1));
                ++i;
            } else {
                out.append(s.substr(i, len));
                i += len;
            }
            continue;
        }
        if (c != '\\' || i + 1 >= s.size()) {
            sink.flush();
            out.push_back(c);
            ++i;
            continue;
        }
        const char e = s[i + 1];
        i += 2;
        switch (e) {
        case 'a': sink.unit(7); break;
        case 'b': sink.unit(8); break;
        case 'e': sink.unit(27); break;
        case 'f': sink.unit(12); break;
        case 'n': sink.unit(10); break;
        case 'r': sink.unit(13); break;
        case 't': sink.unit(9); break;
        case 'v': sink.unit(11); break;
        case 'x': {
            std::uint32_t u = 0;
            int digits = 0;
            while (digits < 4 && i < s.size() && hexDigit(s[i]) >= 0) {
                u = u * 16 + static_cast<std::uint32_t>(hexDigit(s[i]));
                ++i, ++digits;
            }
            if (digits == 0)
                sink.unit('x');
            else
                sink.unit(u);
            break;
        }
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
            std::uint32_t u = static_cast<std::uint32_t>(e - '0');
            for (int digits = 1; digits < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++digits)
                u = u * 8 + static_cast<std::uint32_t>(s[i++] - '0');
            sink.unit(u);
            break;
        }
        default:
            // \\, \", \[, \] and any other character stand for themselves.
            if (static_cast<unsigned char>(e) >= 0x80) {
                i -= 1;
            } else {
                sink.unit(static_cast<unsigned char>(e));
            }
            break;
        }
    }
    sink.flush();
    return terminator == '\0';
}

// The lower-case letter of c where c is one of a pair of letters that fold;
// Wine compares and orders names by their lower-case letters.
char32_t foldChar(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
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

bool equalFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (isAscii(a) && isAscii(b)) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z')
                x = static_cast<char>(x - 0x20);
            if (y >= 'a' && y <= 'z')
                y = static_cast<char>(y - 0x20);
            if (x != y)
                return false;
        }
        return true;
    }
    return foldRegistryName(a) == foldRegistryName(b);
}

// Index key of a child: the parent's index, then the folded name.
void childKey(std::string& buf, std::int32_t parent, std::string_view name)
{
    buf.assign(reinterpret_cast<const char*>(&parent), sizeof parent);
    if (!isAscii(name)) {
        buf += foldRegistryName(name);
        return;
    }
    for (char c : name)
        buf.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c);
}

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

std::string normalize(std::string_view path)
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

// Hex bytes of one line ("2e,00,\"); true when a backslash continues them.
bool parseHexBytes(std::string_view s, std::string& out, bool& ok)
{
    ok = true;
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i == s.size())
            return false;
        if (s[i] == '\\') {
            ok = trimRight(s.substr(i + 1)).empty();
            return ok;
        }
        int value = 0, digits = 0;
        while (digits < 2 && i < s.size() && hexDigit(s[i]) >= 0) {
            value = value * 16 + hexDigit(s[i]);
            ++i, ++digits;
        }
        if (digits == 0) {
            ok = false;
            return false;
        }
        out.push_back(static_cast<char>(value));
        while (i < s.size() && isSpace(s[i]))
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
    while (i < s.size() && hexDigit(s[i]) >= 0) {
        if (++digits > 8)
            return false;
        type = type * 16 + static_cast<std::uint32_t>(hexDigit(s[i]));
        ++i;
    }
    if (digits == 0 || i + 1 >= s.size() || s[i] != ')' || s[i + 1] != ':')
        return false;
    i += 2;
    return true;
}

class Parser {
public:
    Parser(const std::string& content, const std::string& fileName) : c_(content), fileName_(fileName) {}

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
        if (s[0] == '"' && !unescape(s, i, '"', v.name))
            fail("värdenamnet saknar avslutande citattecken");
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i == s.size() || s[i] != '=')
            fail("likhetstecken saknas efter värdenamnet");
        ++i;
        while (i < s.size() && isSpace(s[i]))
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
            if (!unescape(d, j, '"', v.data))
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
                if (hexDigit(c) < 0)
                    fail("ogiltigt dword-värde");
                n = n * 16 + static_cast<std::uint32_t>(hexDigit(c));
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
    const std::string& c_;
    const std::string& fileName_;
    std::size_t pos_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::string_view line_;
    std::size_t lineNo_ = 0;
};

} // namespace

std::string registryTypeName(std::uint32_t type)
{
    static const char* const names[] = {
        "REG_NONE", "REG_SZ", "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD", "REG_DWORD_BIG_ENDIAN",
        "REG_LINK", "REG_MULTI_SZ", "REG_RESOURCE_LIST", "REG_FULL_RESOURCE_DESCRIPTOR",
        "REG_RESOURCE_REQUIREMENTS_LIST", "REG_QWORD",
    };
    if (type < sizeof names / sizeof names[0])
        return names[type];
    char buf[32];
    std::snprintf(buf, sizeof buf, "typ 0x%x", type);
    return buf;
}

std::string normalizeRegistryPath(std::string_view path)
{
    return normalize(path);
}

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

std::string utf16leToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    Utf16Sink sink(out);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        sink.unit(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    sink.flush();
    return out;
}

std::string escapeRegistryText(std::string_view utf8, char quote, char quote2)
{
    static const char escapes[33] = ".......abtnvfr.............e....";
    const std::vector<std::uint16_t> units = toUtf16(utf8);
    std::string out;
    out.reserve(utf8.size());
    char buf[16];
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint16_t c = units[i];
        const bool hasNext = i + 1 < units.size();
        const std::uint16_t next = hasNext ? units[i + 1] : 0;
        if (c > 127) {
            const bool hexFollows = hasNext && next < 128 && hexDigit(static_cast<char>(next)) >= 0;
            std::snprintf(buf, sizeof buf, hexFollows ? "\\x%04x" : "\\x%x", c);
            out += buf;
        } else if (c < 32) {
            if (escapes[c] != '.') {
                out.push_back('\\');
                out.push_back(escapes[c]);
            } else {
                const bool octalFollows = hasNext && next >= '0' && next <= '7';
                std::snprintf(buf, sizeof buf, octalFollows ? "\\%03o" : "\\%o", c);
                out += buf;
            }
        } else {
            const char ch = static_cast<char>(c);
            if (ch == '\\' || ch == quote || (quote2 != '\0' && ch == quote2))
                out.push_back('\\');
            out.push_back(ch);
        }
    }
    return out;
}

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

RegistryFile::RegistryFile()
{
    // The root is index 0 from the start and has no entry in index_, so an empty path finds it
    // without a lookup.
    keys_.emplace_back();
    keys_[0].stated = true;
}

RegistryFile RegistryFile::parse(std::string content, const std::string& fileName, Parsing parsing)
{
    RegistryFile f;
    f.content_ = std::move(content);
    if (f.content_.empty())
        return f;
    const bool tolerant = parsing == Parsing::Tolerant;
    Parser p(f.content_, fileName);
    p.nextLine();
    if (trimRight(p.line()) != kHeader) {
        const std::string why = "rubriken \"" + std::string(kHeader) + "\" saknas";
        if (!tolerant)
            p.fail(why);
        f.problem_ = p.message(why);
        f.skipped_ = 1;
        return f;
    }

    std::int32_t current = -1;
    std::string path;
    while (p.nextLine()) {
        const std::string_view s = trimLeft(p.line());
        if (trimRight(s).empty())
            continue;
        try {
            switch (s[0]) {
            case '[': {
                std::size_t i = 1;
                path.clear();
                current = -1;   // the values after a broken header have no key
                if (!unescape(s, i, ']', path))
                    p.fail("nyckelnamnet saknar avslutande hakparentes");
                // Wine writes the time of the last change after the name;
                // it reads past anything else there.
                if (!tolerant)
                    for (const char c : trimRight(s.substr(i)))
                        if (!isSpace(c) && (c < '0' || c > '9'))
                            p.fail("oväntad text efter nyckelnamnet");
                current = f.ensureKey(path);
                f.keys_[static_cast<std::size_t>(current)].stated = true;
                break;
            }
            case '@':
            case '"': {
                if (current < 0)
                    p.fail("värde utanför en nyckel");
                RegistryValue v = p.value();
                f.keys_[static_cast<std::size_t>(current)].values.push_back(std::move(v));
                break;
            }
            case ';':
                if (current < 0 && s.starts_with(kRootComment)) {
                    std::size_t i = kRootComment.size();
                    std::string root;
                    unescape(trimRight(s), i, '\0', root);
                    f.root_ = normalize(root);
                }
                break;
            case '#':
                if (current >= 0 && trimRight(s) == "#link")
                    f.keys_[static_cast<std::size_t>(current)].link = true;
                break;
            default:
                p.fail("oväntad rad");
            }
        } catch (const Error& e) {
            if (!tolerant)
                throw;
            if (f.skipped_++ == 0)
                f.problem_ = e.what();
        }
        if (current >= 0)
            f.keys_[static_cast<std::size_t>(current)].blockEnd = p.end();
    }
    return f;
}

std::int32_t RegistryFile::ensureKey(std::string_view path)
{
    std::int32_t index = 0;
    std::string buf;
    forEachComponent(path, [&](std::size_t, std::string_view name) {
        childKey(buf, index, name);
        const auto it = index_.find(std::string_view(buf));
        if (it != index_.end()) {
            index = it->second;
            return true;
        }
        const auto child = static_cast<std::int32_t>(keys_.size());
        RegistryKey k;
        k.name = std::string(name);
        k.parent = index;
        keys_.push_back(std::move(k));
        keys_[static_cast<std::size_t>(index)].children.push_back(child);
        index_.emplace(buf, child);
        index = child;
        return true;
    });
    return index;
}

std::int32_t RegistryFile::find(std::string_view path) const
{
    std::int32_t index = 0;
    std::string buf;
    forEachComponent(path, [&](std::size_t, std::string_view name) {
        childKey(buf, index, name);
        const auto it = index_.find(std::string_view(buf));
        index = it == index_.end() ? -1 : it->second;
        return index >= 0;
    });
    return index;
}

const RegistryValue* RegistryFile::findValue(std::int32_t key, std::string_view name) const
{
    if (key < 0)
        return nullptr;
    const auto& values = keys_[static_cast<std::size_t>(key)].values;
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        if (equalFolded(it->name, name))
            return &*it;
    return nullptr;
}

std::string RegistryFile::resolve(std::string_view path) const
{
    std::string current = normalize(path);
    if (root_.empty())
        return current;
    const std::string rootPrefix = foldRegistryName("\\" + root_ + "\\");
    for (int hops = 0; hops < kMaxLinkHops; ++hops) {
        std::int32_t index = 0;
        std::string next;
        std::string buf;
        forEachComponent(current, [&](std::size_t start, std::string_view name) {
            childKey(buf, index, name);
            const auto it = index_.find(std::string_view(buf));
            if (it == index_.end())
                return false;
            index = it->second;
            if (!keys_[static_cast<std::size_t>(index)].link)
                return true;
            const RegistryValue* target = findValue(index, "SymbolicLinkValue");
            if (target == nullptr || target->type != kRegLink || target->text)
                return true;
            const std::string text = utf16leToUtf8(target->data);
            if (text.size() < rootPrefix.size() || foldRegistryName(text.substr(0, rootPrefix.size())) != rootPrefix)
                return true;
            next = text.substr(rootPrefix.size()) + "\\" + current.substr(start + name.size());
            return false;
        });
        if (next.empty())
            return current;
        current = normalize(next);
    }
    return current;
}

std::string RegistryFile::newKeyText(std::string_view path) const
{
    const auto now = static_cast<unsigned long long>(std::time(nullptr));
    const unsigned long long filetime = now * 10000000ULL + 116444736000000000ULL;
    char buf[64];
    std::snprintf(buf, sizeof buf, "] %llu\n#time=%llx\n", now, filetime);
    std::string out = "[";
    out += escapeRegistryText(normalize(path), '[', ']');
    out += buf;
    return out;
}

std::string RegistryFile::emptyFileText()
{
    return std::string(kHeader) + "\n";
}

std::string RegistryFile::withKey(std::string_view path) const
{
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
    if (index < 0 || !keys_[static_cast<std::size_t>(index)].stated)
        return withKey(path) + line;
    if (const RegistryValue* old = findValue(index, value.name))
        return content_.substr(0, old->begin) + line + content_.substr(old->end);
    const std::size_t at = keys_[static_cast<std::size_t>(index)].blockEnd;
    const bool newlineFirst = at > 0 && content_[at - 1] != '\n';
    return content_.substr(0, at) + (newlineFirst ? "\n" : "") + line + content_.substr(at);
}

} // namespace platform::posix
