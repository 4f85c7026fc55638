#pragma once
// The system's reason for a failed call on a file, in Swedish, and the
// platform error that names the file with it.
#include <string>

namespace platform::posix {

std::string reason(int err);

// Raises Error with the text what + " \"" + path + "\": " + reason(err).
[[noreturn]] void fail(const std::string& what, const std::string& path, int err);

} // namespace platform::posix
