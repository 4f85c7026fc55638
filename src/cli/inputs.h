#pragma once
// The names klippvy-check is to check, in the order given: names from the
// command line, names read from --files-from lists, and with --recursive
// the files beneath each folder. On Windows a name of the command line
// that is a pattern stands for the names it matches.
#include <string>
#include <vector>

#include "cli/options.h"

namespace cli {

struct Inputs {
    std::vector<std::string> files;
    bool listUnread = false;   // a --files-from list could not be read (usage fault)
    bool folderUnread = false; // a folder beneath could not be read
    bool patternUnmatched = false; // a pattern (Windows) matched no file
};

// Reports what cannot be read through writeMessage().
Inputs filesToCheck(const Options& options);

} // namespace cli
