// Qt 6 Widgets backend: push buttons.
// Implemented: caption, default button (Enter in its form presses it),
// clicks through the front, enabled, visible, place and size.
// Not implemented: a button's font of its own (it takes its form's).
#include <QPushButton>

#include "platform/ui/qt/qt_internal.h"
#include "platform/front/widgets.h"

namespace platform::qt {
namespace {

class ButtonPeer : public ControlPeer {
public:
    ButtonPeer(Button& button, QWidget* parent) : ControlPeer(button, new QPushButton(parent)), button_(button)
    {
        auto* b = pushButton();
        b->setText(toQt(button.caption()));
        b->setDefault(button.isDefault());
        clicked_ = QObject::connect(b, &QPushButton::clicked, [this] { button_.userClick(); });
    }
    ~ButtonPeer() override { QObject::disconnect(clicked_); }

    bool click()
    {
        if (!widget())
            return false;
        pushButton()->click();
        return true;
    }

protected:
    void changedOwn(Aspect aspect, int) override
    {
        if (aspect == Aspect::Caption)
            pushButton()->setText(toQt(button_.caption()));
        else if (aspect == Aspect::Appearance)
            pushButton()->setDefault(button_.isDefault());
    }

private:
    QPushButton* pushButton() const { return static_cast<QPushButton*>(widget()); }

    Button& button_;
    QMetaObject::Connection clicked_;
};

} // namespace

std::unique_ptr<ControlPeer> makeButtonPeer(Button& button, QWidget* parent)
{
    return std::make_unique<ButtonPeer>(button, parent);
}

bool clickButton(const Button& button)
{
    auto* p = dynamic_cast<ButtonPeer*>(button.peer());
    return p && p->click();
}

} // namespace platform::qt
