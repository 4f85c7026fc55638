/*
 * Passes clipboard text straight on to the user-interface backend.
 */
#include "platform/front/clipboard.h"

#include "platform/front/backend.h"

namespace platform {

void setClipboardText(const std::string& text)
{
    backend::setClipboardText(text);
}

} // namespace platform
