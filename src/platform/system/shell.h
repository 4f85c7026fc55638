#pragma once
// Starting programs and opening web addresses.
#include <string>

#include "platform/base/shell_address.h"

namespace platform {

// Starts the program at programPath with argument as its only argument,
// exactly as given (no shell in between). False when it cannot be started.
bool startProgram(const std::string& programPath, const std::string& argument);

// Opens a web address in the desktop's browser; false when the address is
// not a web address or no browser could be started: the opener cannot be
// started, or it says, by its result, that it could not open the address
// (on Linux the opener's exit status, waited for up to two seconds).
bool openWebAddress(const std::string& address);

} // namespace platform
