#pragma once
// The project's own reader of version resources (pe_reader.cpp).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/version_info.h"

namespace platform {
std::uint32_t peVersionInfoSize(const std::string& path);
bool peReadVersionInfo(const std::string& path, std::vector<std::uint8_t>& block);
bool peQueryFixedFileInfo(const std::vector<std::uint8_t>& block, FixedFileInfo& info);
} // namespace platform
