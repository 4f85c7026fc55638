#pragma once
// Main menu, popup menu and their items. A caption may carry an "&" before
// the accelerator letter; a caption of "-" makes a separator.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/front/control.h"

namespace platform {

class MenuItem : public Component {
public:
    explicit MenuItem(std::string caption = {});

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    bool isSeparator() const { return caption_ == "-"; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool checked() const { return checked_; }
    void setChecked(bool on);
    // The key that chooses the item from anywhere in its window, in the
    // portable form "Ctrl+O", "F1"; empty for none.
    const std::string& shortcut() const { return shortcut_; }
    void setShortcut(std::string keys);

    // Sub-items, kept in the order added; the menu item does not own them.
    void add(MenuItem& item);
    const std::vector<MenuItem*>& items() const { return items_; }

    std::function<void()> onClick;

    // The user chose the item: runs onClick through the event dispatch,
    // unless the item or a menu above it is disabled.
    void userClick();
    MenuItem* parentItem() const { return parent_; }

private:
    std::string caption_;
    bool enabled_ = true;
    bool checked_ = false;
    std::string shortcut_;
    MenuItem* parent_ = nullptr;
    std::vector<MenuItem*> items_;
};

class MainMenu : public Component {
public:
    void add(MenuItem& top);
    const std::vector<MenuItem*>& items() const { return items_; }

private:
    std::vector<MenuItem*> items_;
};

class PopupMenu : public Component {
public:
    void add(MenuItem& item);
    const std::vector<MenuItem*>& items() const { return items_; }

    // Runs before the menu opens, to set which items are enabled.
    std::function<void()> onPopup;

    // The user asked for the menu: runs onPopup through the event dispatch.
    void userPopup();

private:
    std::vector<MenuItem*> items_;
};

} // namespace platform
