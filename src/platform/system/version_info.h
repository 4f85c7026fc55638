#pragma once
// The version resource of an executable file (a driver, a program).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct FixedFileInfo {
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
};

// The size in bytes of the file's version information; 0 when it has none
// or cannot be read.
std::uint32_t versionInfoSize(const std::string& path);
// Reads the version information into block (resized to the size above);
// false on failure.
bool readVersionInfo(const std::string& path, std::vector<std::uint8_t>& block);
// Finds the fixed file information of the root block ("\"), its signature
// checked; false when there is none.
bool queryFixedFileInfo(const std::vector<std::uint8_t>& block, FixedFileInfo& info);

} // namespace platform
