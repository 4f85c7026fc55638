#pragma once
// Inside the platform layer: what openWebAddress needs from the operating
// system once the address has been checked.
#include <string>

namespace platform {

// Opens an address that passed isWebAddress, scheme included, in the
// desktop's browser; false when no browser could be started.
bool launchBrowser(const std::string& url);

} // namespace platform
