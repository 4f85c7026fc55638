// Menus: the main menu's bar with a peer for each item (enabled, checked,
// caption), and the list's popup, built from its items each time it opens.
// Every item has one command id for its life.
#include <algorithm>
#include <cstdlib>

#include "platform/front/menu.h"
#include "platform/ui/win32/win32_ui.h"
#include "platform/base/win32/wide.h"

namespace platform::win32ui {

using win32::narrow;
using win32::widen;
namespace {

// Builds Win32 menus from the front's menu items and turns commands and key presses back into
// clicks on those items. The list behind itemsById ties the two directions together: idOf enters
// an item while a menu is built, and menuCommand and menuShortcut look there later, so they find
// an item only once a menu holding it has been built. Items of the bar get peers that pass later
// changes on to the live menu; a popup is destroyed after each use and its build attaches none.
constexpr int kFirstMenuId = 1000;

// An item's place in this list is its command id less kFirstMenuId, so entries may only be
// appended: removing or reordering one would send commands to the wrong item.
std::vector<MenuItem*>& itemsById()
{
    static std::vector<MenuItem*> items;
    return items;
}

int idOf(MenuItem& item)
{
    // Ids go by first sight: the first item gets 1000, the third 1002. An item already listed
    // keeps its place, so building a popup again gives the same ids.
    auto& items = itemsById();
    const auto it = std::find(items.begin(), items.end(), &item);
    if (it != items.end())
        return kFirstMenuId + static_cast<int>(it - items.begin());
    items.push_back(&item);
    return kFirstMenuId + static_cast<int>(items.size()) - 1;
}

// The item's text with its key after a tab, where Windows menus show it.
std::wstring menuText(const MenuItem& item)
{
    return widen(item.caption() + (item.shortcut().empty() ? std::string() : "\t" + item.shortcut()));
}

} // namespace

// The virtual key and whether Ctrl goes with it: "Ctrl+O", "F1".
bool parseShortcut(const std::string& keys, UINT& key, bool& control)
{
    // control is written even when the parse fails, key only when it succeeds.
    std::string rest = keys;
    control = rest.rfind("Ctrl+", 0) == 0;
    if (control)
        rest = rest.substr(5);
    // Windows gives A to Z and 0 to 9 virtual keys equal to their ASCII codes, so "Ctrl+O" leaves
    // "O" and key 0x4F. A lone "F" is the letter and is taken here.
    if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
        key = static_cast<UINT>(rest[0]);
        return true;
    }
    if (rest.size() >= 2 && rest[0] == 'F') {
        const int n = std::atoi(rest.c_str() + 1);
        if (n >= 1 && n <= 12) {
            // The function keys are numbered in a row: "F12" gives VK_F1 + 11, which is VK_F12.
            key = static_cast<UINT>(VK_F1 + n - 1);
            return true;
        }
    }
    return false;
}

namespace {

UINT flagsOf(const MenuItem& item)
{
    if (item.isSeparator())
        return MF_SEPARATOR;
    return MF_STRING | (item.enabled() ? MF_ENABLED : MF_GRAYED) | (item.checked() ? MF_CHECKED : MF_UNCHECKED);
}

// An item of a menu: a top menu of the bar is found by its place, any
// other by its command id.
class MenuItemPeer final : public Peer {
public:
    MenuItemPeer(MenuItem& item, HMENU menu, UINT position, bool top, HWND owner)
        : item_(item), menu_(menu), position_(position), top_(top), owner_(owner)
    {
    }

    void changed(Aspect aspect, int) override
    {
        const UINT by = top_ ? MF_BYPOSITION : MF_BYCOMMAND;
        const UINT which = top_ ? position_ : static_cast<UINT>(idOf(item_));
        switch (aspect) {
        case Aspect::Enabled:
            ::EnableMenuItem(menu_, which, by | (item_.enabled() ? MF_ENABLED : MF_GRAYED));
            break;
        case Aspect::Checked:
            ::CheckMenuItem(menu_, which, by | (item_.checked() ? MF_CHECKED : MF_UNCHECKED));
            break;
        case Aspect::Caption:
        case Aspect::Shortcut: {
            // Must outlive the call below, since info only points at its characters.
            std::wstring text = menuText(item_);
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_STRING;
            info.dwTypeData = text.data();
            ::SetMenuItemInfoW(menu_, which, top_, &info);
            break;
        }
        default:
            return;
        }
        // Windows doesn't redraw a bar already on screen when one of its menus changes; items
        // inside a menu are drawn when it opens.
        if (top_)
            ::DrawMenuBar(owner_);
    }

private:
    MenuItem& item_;
    HMENU menu_;
    UINT position_;
    bool top_;
    HWND owner_;
};

// Calls itself for an item that has items of its own. attach is true only for the bar, whose menus
// stay; a peer made for a popup would be left holding a destroyed menu handle.
HMENU buildPopupMenu(const std::vector<MenuItem*>& items, HWND owner, bool attach)
{
    HMENU menu = ::CreatePopupMenu();
    for (MenuItem* item : items) {
        const int id = idOf(*item);
        if (!item->items().empty()) {
            HMENU sub = buildPopupMenu(item->items(), owner, attach);
            ::AppendMenuW(menu, MF_POPUP | flagsOf(*item), reinterpret_cast<UINT_PTR>(sub),
                          widen(item->caption()).c_str());
        } else {
            ::AppendMenuW(menu, flagsOf(*item), static_cast<UINT_PTR>(id), menuText(*item).c_str());
        }
        if (attach && item->peer() == nullptr)
            item->attachPeer(std::make_unique<MenuItemPeer>(*item, menu, 0, false, owner));
    }
    return menu;
}

} // namespace

HMENU buildMenuBar(MainMenu& menu, HWND owner)
{
    HMENU bar = ::CreateMenu();
    UINT position = 0;
    for (MenuItem* top : menu.items()) {
        // Called only to enter the item in the list; its id isn't handed to Windows, as a top menu
        // is addressed by position.
        idOf(*top);
        HMENU sub = buildPopupMenu(top->items(), owner, true);
        ::AppendMenuW(bar, MF_POPUP | (top->enabled() ? MF_ENABLED : MF_GRAYED), reinterpret_cast<UINT_PTR>(sub),
                      widen(top->caption()).c_str());
        if (top->peer() == nullptr)
            top->attachPeer(std::make_unique<MenuItemPeer>(*top, bar, position, true, owner));
        ++position;
    }
    return bar;
}

void runPopup(PopupMenu& popup, HWND owner, POINT at)
{
    // Comes before the build, so whatever it changes in the items shows in this opening.
    popup.userPopup();
    HMENU menu = buildPopupMenu(popup.items(), owner, false);
    const int id = static_cast<int>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
    ::DestroyMenu(menu);
    // With TPM_RETURNCMD the choice comes back as the result and no WM_COMMAND is sent, so it is
    // passed on here. Zero means nothing was chosen, which no item's id can be, as they start at
    // 1000.
    if (id != 0)
        menuCommand(id);
}

bool menuShortcut(const MSG& msg)
{
    // F10 arrives as WM_SYSKEYDOWN rather than WM_KEYDOWN, so both are taken.
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    for (MenuItem* item : itemsById()) {
        UINT key = 0;
        bool withControl = false;
        if (!item->shortcut().empty() && parseShortcut(item->shortcut(), key, withControl) && key == msg.wParam
            && withControl == control) {
            item->userClick();
            return true;
        }
    }
    return false;
}

bool menuCommand(int id)
{
    const auto& items = itemsById();
    // The reverse of idOf: 1002 gives index 2. An id outside the list is refused, leaving the
    // caller to treat it as something else.
    const int index = id - kFirstMenuId;
    if (index < 0 || index >= static_cast<int>(items.size()))
        return false;
    items[static_cast<std::size_t>(index)]->userClick();
    return true;
}

} // namespace platform::win32ui
