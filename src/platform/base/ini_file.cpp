#include "platform/base/ini_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

#include "platform/base/ascii_case.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/base/utf16.h"
#include "platform/base/utf8.h"
#include "platform/base/windows1252.h"

namespace platform {
namespace {

// A codec list is a few dozen kilobytes; anything past this is not read.
constexpr std::size_t kMaxFileBytes = 8u * 1024 * 1024;

// Whether anything is at the path: a missing codec list is no error.
bool existsAtAll(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
}

struct FileBytes {
    std::string bytes;     // up to the limit
    bool cut = false;      // more follow
    std::string problem;   // why not all of it was read
};

FileBytes readFileBytes(const std::string& path)
{
    FileBytes r;
    std::unique_ptr<FileStream> file;
    try {
        file = std::make_unique<FileStream>(path);
        std::array<char, 64 * 1024> chunk{};
        while (r.bytes.size() <= kMaxFileBytes) {
            const std::size_t want = std::min(chunk.size(), kMaxFileBytes + 1 - r.bytes.size());
            const std::size_t got = file->read(chunk.data(), want);
            if (got == 0)
                break;
            r.bytes.append(chunk.data(), got);
        }
    } catch (const Error& e) {
        // Half a file is not taken: its last line would be a fragment.
        r.bytes.clear();
        if (file || existsAtAll(path))
            r.problem = std::string(e.what()) + ". Codec-listan används inte.";
        return r;
    }
    if (r.bytes.size() > kMaxFileBytes) {
        r.bytes.resize(kMaxFileBytes);
        r.cut = true;
        r.problem = "Codec-listan \"" + path + "\" är större än 8 MB; bara de första 8 MB lästes.";
    }
    return r;
}

// UTF-8 as it is; a byte that does not start a well-formed sequence is
// taken as Windows-1252.
std::string fromUtf8Lenient(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        char32_t cp = 0;
        std::size_t n = decodeUtf8(s, 0, cp);
        if (n == 0) {
            out += fromWindows1252(s.substr(0, 1));
            n = 1;
        } else {
            out.append(s.data(), n);
        }
        s.remove_prefix(n);
    }
    return out;
}

// The file as UTF-8: a byte-order mark selects UTF-8 or UTF-16, any other
// file is Windows-1252.
std::string decodeFile(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return fromUtf8Lenient(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return fromUtf16(bytes.substr(2), ByteOrder::LittleEndian);
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return fromUtf16(bytes.substr(2), ByteOrder::BigEndian);
    return fromWindows1252(bytes);
}

// Blanks of the profile functions: tab to carriage return, space, and ^Z
// (the DOS end-of-file mark).
bool isBlank(char c)
{
    return (c >= '\t' && c <= '\r') || c == ' ' || c == '\x1A';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Names and values are C strings to the profile functions: a zero ends them.
std::string_view untilZero(std::string_view s)
{
    return s.substr(0, s.find('\0'));
}

// The requested name as the profile functions compare it.
std::string_view lookupName(std::string_view s)
{
    return trim(untilZero(s));
}

std::string_view withoutQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(const std::string& path)
{
    FileBytes file = readFileBytes(path);
    problem_ = std::move(file.problem);
    std::string text = decodeFile(file.bytes);
    // The line the limit cuts through is not read: its value would be a
    // fragment.
    if (file.cut)
        text.resize(std::min(text.size(), text.find_last_of("\r\n") + 1));
    parse(text);
}

void IniFile::parse(std::string_view text)
{
    // Keys before the first section header, or under a nameless one, belong
    // to no listed section and are dropped.
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end);
        while (!text.empty() && (text.front() == '\r' || text.front() == '\n'))
            text.remove_prefix(1);

        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                const std::string_view name = lookupName(line.substr(1, close - 1));
                inSection = !name.empty();
                if (inSection) {
                    sectionNames_.emplace_back(name);
                    sections_.push_back({entries_.size(), entries_.size()});
                }
                continue;
            }
            // Without "]" the line is an ordinary key line.
        }
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos)
            continue;
        const std::string_view key = lookupName(line.substr(0, eq));
        const std::string_view value = withoutQuotes(trim(untilZero(line.substr(eq + 1))));
        entries_.push_back({std::string(key), std::string(value)});
        sections_.back().endEntry = entries_.size();
    }

    byName_.resize(sectionNames_.size());
    for (std::size_t i = 0; i < byName_.size(); ++i)
        byName_[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(byName_.begin(), byName_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return lessIgnoringAsciiCase(sectionNames_[a], sectionNames_[b]);
    });
}

const IniFile::Section* IniFile::findSection(std::string_view name) const
{
    const auto it = std::lower_bound(byName_.begin(), byName_.end(), name,
                                     [this](std::uint32_t index, std::string_view n) {
                                         return lessIgnoringAsciiCase(sectionNames_[index], n);
                                     });
    if (it == byName_.end() || !equalsIgnoringAsciiCase(sectionNames_[*it], name))
        return nullptr;
    return &sections_[*it];
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& def) const
{
    const std::string_view wanted = lookupName(key);
    const Section* s = findSection(lookupName(section));
    if (!s || wanted.empty())
        return def;
    for (std::size_t i = s->firstEntry; i < s->endEntry; ++i)
        if (equalsIgnoringAsciiCase(entries_[i].key, wanted))
            return entries_[i].value;
    return def;
}

} // namespace platform
