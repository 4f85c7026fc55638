#pragma once
// Test seams of the Windows registry accessor.
#include "platform/system/registry.h"

namespace platform::win32 {

// Makes every attempt to open a key of the root for writing fail with
// "access denied", as it does for a standard user under HKEY_LOCAL_MACHINE.
void setWriteDeniedForTesting(RootKey root, bool denied);

} // namespace platform::win32
