#pragma once
// Reading INI files the way the Windows profile functions do. The file is
// Windows-1252 text; names and values come back as UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniFile {
public:
    // Reads the file (the whole lines of its first 8 MiB); a missing or
    // unreadable file reads as empty.
    explicit IniFile(const std::string& path);

    // Why the file was not read whole, in Swedish: it could not be read, or
    // it is over the limit. Empty when it was read whole or does not exist.
    const std::string& problem() const { return problem_; }

    // Section names in file order, duplicates included.
    const std::vector<std::string>& sections() const { return sectionNames_; }
    // The value of key in the first section of that name (both compared
    // without regard to case), or def when there is no such key.
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& def) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    // Keys with a value, in file order; comments and lines without "="
    // are not kept.
    struct Section {
        std::size_t firstEntry;
        std::size_t endEntry;
    };
    void parse(std::string_view text);
    const Section* findSection(std::string_view name) const;

    std::string problem_;
    std::vector<std::string> sectionNames_;
    std::vector<Section> sections_;      // parallel to sectionNames_
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> byName_;  // section indices sorted by folded name, file order among equals
};

} // namespace platform
