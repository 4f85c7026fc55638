// Qt 6 Widgets backend: what every control's peer shares, the layout of a
// container's children, and the choice of peer for each kind of control.
// Implemented: enabled, visible and bounds for every control; docking
// along the top and bottom edges in creation order and into the free area.
// Not implemented: docking along the left and right edges (the front has none).
#include <QWidget>
#include <algorithm>

#include "platform/front/gauge.h"
#include "platform/front/list_view.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/front/widgets.h"

namespace platform::qt {

ControlPeer::ControlPeer(Control& control, QWidget* widget) : control_(control), widget_(widget)
{
    widget->setEnabled(control.enabled());
    if (!control.visible())
        widget->hide();
}

ControlPeer::~ControlPeer()
{
    delete widget_.data();
}

QRect ControlPeer::designedGeometry() const
{
    const Rect& b = control_.bounds();
    return QRect(b.left, b.top, b.width, b.height);
}

void ControlPeer::changed(Aspect aspect, int index)
{
    if (!widget_)
        return;
    switch (aspect) {
    case Aspect::Bounds:
        placeControl(*this);
        break;
    case Aspect::Enabled:
        widget_->setEnabled(control_.enabled());
        break;
    case Aspect::Visible:
        widget_->setVisible(control_.visible());
        if (control_.dock() != Dock::None)
            placeControl(*this);
        break;
    default:
        changedOwn(aspect, index);
        break;
    }
}

void ControlPeer::changedOwn(Aspect, int) {}

ControlPeer* controlPeer(const Component& component)
{
    return dynamic_cast<ControlPeer*>(component.peer());
}

void placeControl(ControlPeer& peer)
{
    const Control& c = peer.control();
    QWidget* area = peer.widget() ? peer.widget()->parentWidget() : nullptr;
    // The parent's area is laid out again: the control may have left or
    // joined the docked ones.
    if (c.parent() && area && c.parent()->peer())
        layoutChildren(*c.parent(), area->rect());
    else if (peer.widget())
        peer.widget()->setGeometry(peer.designedGeometry());
}

void layoutChildren(const Container& container, QRect area)
{
    // Top edge, then bottom edge, then the rest fills what they leave.
    QRect free = area;
    for (const Dock pass : {Dock::Top, Dock::Bottom}) {
        for (Control* child : container.children()) {
            ControlPeer* p = controlPeer(*child);
            if (!p || !p->widget() || child->dock() != pass || !child->visible())
                continue;
            const int h = std::min(child->bounds().height, std::max(free.height(), 0));
            if (pass == Dock::Top) {
                p->widget()->setGeometry(free.left(), free.top(), free.width(), h);
                free.setTop(free.top() + h);
            } else {
                p->widget()->setGeometry(free.left(), free.bottom() + 1 - h, free.width(), h);
                free.setBottom(free.bottom() - h);
            }
        }
    }
    for (Control* child : container.children()) {
        ControlPeer* p = controlPeer(*child);
        if (!p || !p->widget())
            continue;
        if (child->dock() == Dock::Fill)
            p->widget()->setGeometry(free.left(), free.top(), std::max(free.width(), 0), std::max(free.height(), 0));
        else if (child->dock() == Dock::None)
            p->widget()->setGeometry(p->designedGeometry());
    }
}

void attachChildren(Container& container, QWidget* area)
{
    for (Control* child : container.children()) {
        if (child->peer())
            continue;
        if (auto* list = dynamic_cast<ListView*>(child)) {
            attachListView(*list, area);
        } else if (auto* gauge = dynamic_cast<Gauge*>(child)) {
            child->attachPeer(makeGaugePeer(*gauge, area));
        } else if (auto* label = dynamic_cast<Label*>(child)) {
            child->attachPeer(makeLabelPeer(*label, area));
        } else if (auto* bevel = dynamic_cast<Bevel*>(child)) {
            child->attachPeer(makeBevelPeer(*bevel, area));
        } else if (auto* button = dynamic_cast<Button*>(child)) {
            child->attachPeer(makeButtonPeer(*button, area));
        } else if (auto* group = dynamic_cast<GroupBox*>(child)) {
            auto peer = makeGroupBoxPeer(*group, area);
            QWidget* inner = peer->widget();
            child->attachPeer(std::move(peer));
            attachChildren(*group, inner);
            layoutChildren(*group, inner->rect());
        }
    }
}

} // namespace platform::qt
