#pragma once
// The Win32 user-interface backend's controls for tests: the open dialog
// answered by a function instead of the system's dialog, which a test
// cannot reach through messages while it runs.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class OpenFileDialog;
}

namespace platform::win32ui {

using OpenDialogAnswer = std::function<std::optional<std::vector<std::string>>(const OpenFileDialog&)>;
// An empty function restores the system's dialog.
void setOpenDialogAnswerForTesting(OpenDialogAnswer answer);

} // namespace platform::win32ui
