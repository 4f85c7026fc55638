#pragma once
// klippvy-check's command line: what it asks for, read the way GNU tools
// read theirs, with the usage errors in Swedish.
#include <optional>
#include <string>
#include <vector>

namespace cli {

// A name to check, or a list of names to read (--files-from), in the order
// given on the command line.
struct Source {
    std::string name;
    bool list = false;
};

struct Options {
    bool help = false;
    bool version = false;
    bool noLength = false;
    bool noContainers = false;
    bool json = false;
    bool info = false;
    bool quiet = false;
    bool recursive = false;
    bool nullSeparated = false;
    std::optional<std::string> codecs;
    int jobs = 0; // 0: one per processor
    std::vector<Source> sources;
};

// Reads the arguments (without the program name). On a usage error the
// Swedish reason is returned and the flags are not to be used.
std::optional<std::string> parse(const std::vector<std::string>& arguments, Options& options);

// The --help text, lines of at most 80 columns.
std::string helpText(const std::string& jsonDocument);
// The short usage line that follows a usage error.
std::string usageLine();

} // namespace cli
