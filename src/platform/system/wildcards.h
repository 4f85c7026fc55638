#pragma once
// Names given on a program's command line, taken as the system's own
// programs take them. On Windows the shell hands patterns on: a name whose
// last part holds * or ? stands for the names in its folder that it
// matches, sorted by name without regard to case, hidden and system files
// left out; a name that exists as written is taken as it is. On Linux the
// shell has expanded them already, and every name is taken as it is.
#include <string>
#include <vector>

namespace platform {

struct ExpandedNames {
    // The names in the order given, each pattern replaced by its matches,
    // each with the system's separators.
    std::vector<std::string> names;
    // The patterns, as given, that matched nothing.
    std::vector<std::string> unmatched;
};

// withFolders: whether a pattern also stands for the folders it matches.
ExpandedNames expandWildcards(const std::vector<std::string>& names, bool withFolders);

// What the programs say of a pattern that matched nothing.
std::string unmatchedPatternText(const std::string& pattern);

} // namespace platform
