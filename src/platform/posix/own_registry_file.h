#pragma once
// Changing the program's own registry file, one writer at a time.
#include <functional>
#include <string>

#include "platform/posix/wine_registry_file.h"

namespace platform::posix {

// Under the file's lock: the file as it is now on disk, the change applied,
// the result written when it differs. Raises Error; the file is then as it
// was.
void changeOwnRegistryFile(const std::string& path, const std::function<std::string(const RegistryFile&)>& change);

} // namespace platform::posix
