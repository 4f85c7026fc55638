#pragma once
// Changing the program's own registry file, one writer at a time.
#include <functional>
#include <string>

#include "platform/system/posix/registry_file_cache.h"
#include "platform/system/posix/wine_registry_file.h"

namespace platform::posix {

// Under the file's lock: the file as it is now on disk, the change applied,
// the result written when it differs. Raises Error; the file is then as it
// was. The lock is waited for about two seconds, then RegistryBusyError.
void changeOwnRegistryFile(const std::string& path, const std::function<std::string(const RegistryFile&)>& change);

// The own file for reading. One that cannot be a registry file is moved
// aside (never deleted) and reported once; the program then goes on as if
// there were none, and the next write makes a new one. A file that cannot be
// read raises Error.
RegistryFilePtr readOwnRegistryFile(const std::string& path);

// Renames a file that cannot be read as a registry file to
// "<file>.broken-<UTC time>", under the file's lock, if it is still the file
// seen (same identity); its new name, or empty when it was not moved
// (raises Error when it cannot be).
std::string moveAsideBrokenRegistryFile(const std::string& path, const FileIdentity& seen);

} // namespace platform::posix
