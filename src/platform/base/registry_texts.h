#pragma once
// What every system's registry accessor says: the names of the roots and of
// the value types, the texts that name a key or a value, and the errors of a
// value that is absent, of the wrong type or size, or not writable. A key's
// path is relative to its root, "" for the root itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/registry_root.h"

namespace platform {

std::string rootKeyName(RootKey root);
// "HKEY_CURRENT_USER\Software\Maker".
std::string registryKeyText(RootKey root, const std::string& path);
// Värdet "name" i registernyckeln "HKEY_...\path".
std::string registryValueText(RootKey root, const std::string& path, const std::string& name);
// "REG_SZ", "REG_DWORD", ... or "typ 0x..." for the unnamed ones.
std::string registryTypeName(std::uint32_t type);

// Each raises Error; valueText is registryValueText's.
[[noreturn]] void failValueMissing(const std::string& valueText);
[[noreturn]] void failNotInteger(const std::string& valueText, std::uint32_t type);
[[noreturn]] void failIntegerSize(const std::string& valueText, std::size_t size);
[[noreturn]] void failNotString(const std::string& valueText, std::uint32_t type);
[[noreturn]] void failKeyNotWritable(const std::string& valueText);

} // namespace platform
