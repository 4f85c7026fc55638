/*
 * Stores control state and tells the attached peer after each change, while controls enter and
 * leave their parent's child list as they are created and destroyed.
 */
#include "platform/front/control.h"

#include <algorithm>

namespace platform {

Control::Control(Container* parent) : parent_(parent)
{
    if (parent_)
        parent_->children_.push_back(this);
}

Component::~Component() = default;

void Component::attachPeer(std::unique_ptr<Peer> peer)
{
    peer_ = std::move(peer);
}

Control::~Control()
{
    // The parent's list is written here, so a control must be destroyed before its container.
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
}

void Control::setBounds(Rect r)
{
    bounds_ = r;
    notify(Aspect::Bounds);
}

void Control::setEnabled(bool on)
{
    // An unchanged value returns early and sends the peer nothing.
    if (enabled_ == on)
        return;
    enabled_ = on;
    notify(Aspect::Enabled);
}

void Control::setVisible(bool on)
{
    if (visible_ == on)
        return;
    visible_ = on;
    notify(Aspect::Visible);
}

} // namespace platform
