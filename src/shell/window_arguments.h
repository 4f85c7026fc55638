#pragma once
// The window program's command line: the films and folders to check, or a
// request for the usage or the version, which is answered without a window.
#include <optional>
#include <string>
#include <vector>

struct WindowArguments {
    // The usage or the version, when asked for.
    std::optional<std::string> answer;
    // The first option that is none of ours (the toolkit's own are taken
    // out of the command line when it starts).
    std::optional<std::string> unknownOption;
    std::vector<std::string> names; // films and folders, in order
};

// -h, --help and --version (and on Windows /?) are answered; "--" makes the
// rest names even if they begin with "-". A lone "-" is a name.
WindowArguments parseWindowArguments(const std::vector<std::string>& arguments);

// The usage error for an option that is none of the program's.
std::string unknownOptionText(const std::string& option);
