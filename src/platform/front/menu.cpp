/*
 * Keeps the state and nesting of menu items and passes the user's choices to handlers. Setters and
 * add call notify, while userClick and userPopup go through dispatch.
 */
#include "platform/front/menu.h"

#include "platform/front/events.h"

namespace platform {

MenuItem::MenuItem(std::string caption) : caption_(std::move(caption)) {}

void MenuItem::setCaption(std::string caption)
{
    caption_ = std::move(caption);
    notify(Aspect::Caption);
}

void MenuItem::setEnabled(bool on)
{
    if (enabled_ == on)
        return;
    enabled_ = on;
    notify(Aspect::Enabled);
}

void MenuItem::setChecked(bool on)
{
    if (checked_ == on)
        return;
    checked_ = on;
    notify(Aspect::Checked);
}

void MenuItem::setShortcut(std::string keys)
{
    shortcut_ = std::move(keys);
    notify(Aspect::Shortcut);
}

void MenuItem::add(MenuItem& item)
{
    item.parent_ = this;
    // Only the pointer is kept, so the item must outlive this menu.
    items_.push_back(&item);
    notify(Aspect::Items);
}

void MenuItem::userClick()
{
    // Starts at the item itself and climbs to the top, where parent_ is null; one disabled level
    // stops the click.
    for (const MenuItem* m = this; m; m = m->parent_)
        if (!m->enabled_)
            return;
    if (onClick)
        dispatch(onClick);
}

void MainMenu::add(MenuItem& top)
{
    items_.push_back(&top);
    notify(Aspect::Items);
}

void PopupMenu::add(MenuItem& item)
{
    items_.push_back(&item);
    notify(Aspect::Items);
}

void PopupMenu::userPopup()
{
    if (onPopup)
        dispatch(onPopup);
}

} // namespace platform
