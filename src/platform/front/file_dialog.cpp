/*
 * Parses filter strings into names and patterns, matches file names against a pattern, and runs
 * the open dialog through the backend. Parsing splits on "|" first and then splits each pattern
 * field on ";".
 */
#include "platform/front/file_dialog.h"

#include <algorithm>

#include "platform/front/backend.h"
#include "platform/base/ascii_case.h"

namespace platform {
namespace {

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::string::size_type start = 0;
    // Empty fields are kept, and an empty string gives one empty field, so parseFilter can pair
    // fields by position.
    for (;;) {
        const auto pos = s.find(sep, start);
        out.push_back(s.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos)
            return out;
        start = pos + 1;
    }
}

bool globMatch(const char* name, const char* pat)
{
    // Iterative match with one backtrack point for the last "*".
    const char* starPat = nullptr;
    const char* starName = nullptr;
    // A star first matches nothing and takes one more character after each mismatch. For "*.avi"
    // and "a.b.avi" the first dot fails at "b", so the star grows until ".avi" is left. Only the
    // last star is remembered, since giving an earlier one more characters cannot help.
    while (*name) {
        if (*pat == '*') {
            starPat = pat++;
            starName = name;
        } else if (*pat == '?' || (*pat && lowerAscii(*pat) == lowerAscii(*name))) {
            ++pat;
            ++name;
        } else if (starPat) {
            pat = starPat + 1;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up here, so only trailing stars, which can match nothing, may remain in the
    // pattern.
    while (*pat == '*')
        ++pat;
    return *pat == '\0';
}

std::vector<std::string> patternsOf(const std::string& field)
{
    std::vector<std::string> patterns;
    for (const auto& p : split(field, ';')) {
        auto t = trim(p);
        if (!t.empty())
            patterns.push_back(std::move(t));
    }
    return patterns;
}

// "*.part": every entry has a wildcard, so it cannot be a display name.
bool onlyPatterns(const std::string& field)
{
    const auto patterns = patternsOf(field);
    return !patterns.empty() && std::all_of(patterns.begin(), patterns.end(), [](const std::string& p) {
        return p.find_first_of("*?") != std::string::npos;
    });
}

} // namespace

std::vector<FileFilter> parseFilter(const std::string& filter)
{
    std::vector<FileFilter> out;
    const auto parts = split(filter, '|');
    // "Program|*.exe|*.part|Alla filer|*.*" pairs fields 0 and 1, passes over field 2, then pairs
    // 3 and 4. A last field without a partner is dropped.
    for (std::size_t i = 0; i + 1 < parts.size();) {
        // The first field is taken as a name even if it looks like a pattern.
        if (!out.empty() && onlyPatterns(parts[i])) {
            ++i;
            continue;
        }
        FileFilter f;
        f.name = parts[i];
        f.patterns = patternsOf(parts[i + 1]);
        for (const auto& p : f.patterns)
            f.programs = f.programs || lowerAscii(p) == "*.exe";
        out.push_back(std::move(f));
        i += 2;
    }
    return out;
}

bool matchesPattern(const std::string& fileName, const std::string& pattern)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    return globMatch(fileName.c_str(), pattern.c_str());
}

bool OpenFileDialog::execute()
{
    // Emptied before the dialog runs, so that an earlier choice is not taken for a new one.
    files_.clear();
    return backend::runOpenDialog(*this);
}

} // namespace platform
