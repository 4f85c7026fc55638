#pragma once
// Inside the platform layer: what each system's openWebAddress hands to the
// desktop's browser, so the checks are made once for every system.
#include <string>

namespace platform {

// The address to open for a web address (isWebAddress): as given, or with
// "http://" before one that begins with "www.". Empty for any other text.
std::string browserAddress(const std::string& address);

} // namespace platform
