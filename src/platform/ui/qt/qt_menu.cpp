// Qt 6 Widgets backend: main menu and popup menus.
// Implemented: QMenuBar/QMenu/QAction trees with "&" accelerators, "-" as
// separators, enabled state (a disabled menu cannot be opened), check marks
// (an item becomes checkable the first time it is checked), clicks through
// the front (which keeps the check state; the action follows it), a parent
// item's click when its submenu opens, items added after attaching,
// shortcut keys (the front ignores them while a menu above is disabled).
// Not implemented: a shortcut of an item that has a submenu.
#include <QMenu>
#include <QKeySequence>
#include <QMenuBar>

#include "platform/front/menu.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_internal.h"

namespace platform::qt {
namespace {

class MenuItemPeer : public Peer {
public:
    // Builds the item's action (and submenu) and adds it to `container`.
    MenuItemPeer(MenuItem& item, QWidget* container) : item_(item)
    {
        if (item.isSeparator()) {
            action_ = new QAction(container);
            action_->setSeparator(true);
        } else if (!item.items().empty()) {
            submenu_ = new QMenu(toQt(item.caption()), container);
            action_ = submenu_->menuAction();
            // A parent item's click comes as its submenu opens.
            connections_[0] = QObject::connect(submenu_, &QMenu::aboutToShow, [this] {
                if (item_.onClick)
                    item_.userClick();
            });
        } else {
            action_ = new QAction(toQt(item.caption()), container);
        }
        if (!submenu_ && !item.isSeparator())
            connections_[1] = QObject::connect(action_, &QAction::triggered, [this] {
                item_.userClick();
                // The front owns the check mark; Qt has toggled its own.
                if (action_ && action_->isCheckable())
                    action_->setChecked(item_.checked());
            });
        action_->setEnabled(item.enabled());
        applyChecked();
        applyShortcut();
        container->addAction(action_);
        addChildren();
    }

    ~MenuItemPeer() override
    {
        for (auto& c : connections_)
            QObject::disconnect(c);
        if (submenu_)
            delete submenu_.data();
        else
            delete action_.data();
    }

    QAction* action() const { return action_; }

    void changed(Aspect aspect, int) override
    {
        if (!action_)
            return;
        switch (aspect) {
        case Aspect::Caption:
            action_->setText(toQt(item_.caption()));
            break;
        case Aspect::Enabled:
            action_->setEnabled(item_.enabled());
            break;
        case Aspect::Checked:
            applyChecked();
            break;
        case Aspect::Shortcut:
            applyShortcut();
            break;
        case Aspect::Items:
            addChildren();
            break;
        default:
            break;
        }
    }

private:
    void applyShortcut()
    {
        if (!item_.isSeparator() && !submenu_)
            action_->setShortcut(QKeySequence(toQt(item_.shortcut()), QKeySequence::PortableText));
    }

    void applyChecked()
    {
        if (item_.checked())
            action_->setCheckable(true);
        if (action_->isCheckable())
            action_->setChecked(item_.checked());
    }

    void addChildren()
    {
        if (!submenu_)
            return;
        for (MenuItem* child : item_.items())
            if (!child->peer())
                child->attachPeer(std::make_unique<MenuItemPeer>(*child, submenu_));
    }

    MenuItem& item_;
    QPointer<QAction> action_;
    QPointer<QMenu> submenu_;
    QMetaObject::Connection connections_[2];
};

class MainMenuPeer : public Peer {
public:
    MainMenuPeer(MainMenu& menu, QMenuBar* bar) : menu_(menu), bar_(bar) { addItems(); }

    void changed(Aspect aspect, int) override
    {
        if (aspect == Aspect::Items)
            addItems();
    }

private:
    void addItems()
    {
        if (!bar_)
            return;
        for (MenuItem* item : menu_.items())
            if (!item->peer())
                item->attachPeer(std::make_unique<MenuItemPeer>(*item, bar_));
    }

    MainMenu& menu_;
    QPointer<QMenuBar> bar_;
};

class PopupMenuPeer : public Peer {
public:
    PopupMenuPeer(PopupMenu& popup, QWidget* parent) : popup_(popup), menu_(new QMenu(parent)) { addItems(); }
    ~PopupMenuPeer() override { delete menu_.data(); }

    QMenu* menu() const { return menu_; }

    void changed(Aspect aspect, int) override
    {
        if (aspect == Aspect::Items)
            addItems();
    }

private:
    void addItems()
    {
        if (!menu_)
            return;
        for (MenuItem* item : popup_.items())
            if (!item->peer())
                item->attachPeer(std::make_unique<MenuItemPeer>(*item, menu_));
    }

    PopupMenu& popup_;
    QPointer<QMenu> menu_;
};

} // namespace

void attachMainMenu(MainMenu& menu, QMenuBar* bar)
{
    if (!menu.peer())
        menu.attachPeer(std::make_unique<MainMenuPeer>(menu, bar));
}

QMenu* attachPopupMenu(PopupMenu& popup, QWidget* parent)
{
    if (!popup.peer())
        popup.attachPeer(std::make_unique<PopupMenuPeer>(popup, parent));
    return menu(popup);
}

QAction* action(const MenuItem& item)
{
    auto* p = dynamic_cast<MenuItemPeer*>(item.peer());
    return p ? p->action() : nullptr;
}

QMenu* menu(const PopupMenu& popup)
{
    auto* p = dynamic_cast<PopupMenuPeer*>(popup.peer());
    return p ? p->menu() : nullptr;
}

} // namespace platform::qt
