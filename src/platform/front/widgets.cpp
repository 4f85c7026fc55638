/*
 * Stores a label's caption and font, notifying after each change, and dispatches label and button
 * clicks only when enabled and given a handler.
 */
#include "platform/front/widgets.h"

#include "platform/front/events.h"

namespace platform {

void Label::setCaption(std::string caption)
{
    caption_ = std::move(caption);
    notify(Aspect::Caption);
}

void Label::setFont(Font font)
{
    font_ = std::move(font);
    notify(Aspect::Font);
}

void Label::userClick()
{
    if (enabled() && onClick)
        dispatch(onClick);
}

void Button::userClick()
{
    if (enabled() && onClick)
        dispatch(onClick);
}

} // namespace platform
