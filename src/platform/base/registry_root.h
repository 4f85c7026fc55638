#pragma once
// The registry roots the program reads and writes.

namespace platform {

enum class RootKey { LocalMachine, CurrentUser };

} // namespace platform
