#pragma once
// klippvy-check's command line: what it asks for, read the way GNU tools
// read theirs, with the usage errors in Swedish.
#include <optional>
#include <string>
#include <vector>

namespace cli {

// A name to check, or a list of names to read (--files-from), in the order
// given on the command line.
struct Kalla {
    std::string namn;
    bool lista = false;
};

struct Flaggor {
    bool hjalp = false;
    bool version = false;
    bool utanLangd = false;
    bool json = false;
    bool info = false;
    bool tyst = false;
    bool rekursivt = false;
    bool nollAvgransat = false;
    std::optional<std::string> codecs;
    int jobb = 0; // 0: one per processor
    std::vector<Kalla> kallor;
};

// Reads the arguments (without the program name). On a usage error the
// Swedish reason is returned and the flags are not to be used.
std::optional<std::string> tolka(const std::vector<std::string>& argument, Flaggor& flaggor);

// The --help text, lines of at most 80 columns.
std::string hjalpText();
// The short usage line that follows a usage error.
std::string anvandningsRad();

} // namespace cli
