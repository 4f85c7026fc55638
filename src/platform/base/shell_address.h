#pragma once
// Inside the platform layer: what each system's openWebAddress hands to the
// desktop's browser, so the checks are made once for every system.
#include <string>

#include "platform/system/shell.h"

namespace platform {

// browserAddress (platform/shell.h) gives the address to open.

} // namespace platform
