#pragma once
// The system's reason for a failed Windows call, in Swedish, and the
// platform error that names the file or key with it.
#include <string>

namespace platform::win32 {

std::string reason(unsigned long error);

// Raises Error with the text what + " \"" + name + "\": " + reason(error).
[[noreturn]] void fail(const std::string& what, const std::string& name, unsigned long error);

} // namespace platform::win32
