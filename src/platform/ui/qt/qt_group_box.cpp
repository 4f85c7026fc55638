// Qt 6 Widgets backend: group boxes.
// Implemented: caption, the children laid out inside it as it resizes,
// enabled, visible, place and size.
// Not implemented: a group box's font of its own (it takes its form's).
#include <QGroupBox>
#include <QResizeEvent>

#include "platform/ui/qt/qt_internal.h"
#include "platform/front/widgets.h"

namespace platform::qt {
namespace {

class GroupBoxWidget : public QGroupBox {
public:
    GroupBoxWidget(const GroupBox& group, QWidget* parent) : QGroupBox(parent), group_(&group) {}
    void detach() { group_ = nullptr; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QGroupBox::resizeEvent(e);
        if (group_)
            layoutChildren(*group_, rect());
    }

private:
    const GroupBox* group_;
};

class GroupBoxPeer : public ControlPeer {
public:
    GroupBoxPeer(GroupBox& group, QWidget* parent) : ControlPeer(group, new GroupBoxWidget(group, parent)), group_(group)
    {
        static_cast<QGroupBox*>(widget())->setTitle(toQt(group.caption()));
    }
    ~GroupBoxPeer() override
    {
        if (widget())
            static_cast<GroupBoxWidget*>(widget())->detach();
    }

protected:
    void changedOwn(Aspect aspect, int) override
    {
        if (aspect == Aspect::Caption)
            static_cast<QGroupBox*>(widget())->setTitle(toQt(group_.caption()));
    }

private:
    GroupBox& group_;
};

} // namespace

std::unique_ptr<ControlPeer> makeGroupBoxPeer(GroupBox& group, QWidget* parent)
{
    return std::make_unique<GroupBoxPeer>(group, parent);
}

} // namespace platform::qt
