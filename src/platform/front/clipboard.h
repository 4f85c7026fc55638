#pragma once
// The desktop's clipboard.
#include <string>

namespace platform {

// Puts text (UTF-8) on the clipboard, for pasting into other programs.
void setClipboardText(const std::string& text);

} // namespace platform
