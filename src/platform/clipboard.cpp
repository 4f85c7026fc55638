/*
 * Hands clipboard text to the backend; no copy is kept here.
 */
#include "platform/clipboard.h"

#include "platform/backend.h"

namespace platform {

void setClipboardText(const std::string& text)
{
    backend::setClipboardText(text);
}

} // namespace platform
