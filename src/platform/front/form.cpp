/*
 * Implements a window's life: it is created hidden, attached to the backend and placed on first
 * show, and hidden again on close. The main form is recorded in a shared pointer that other forms
 * centre over, and closing it also ends the message loop. User events update the same state that
 * the program reads back.
 */
#include "platform/front/form.h"

#include <algorithm>

#include "platform/front/application.h"
#include "platform/front/backend.h"
#include "platform/front/events.h"

namespace platform {
namespace {
Form* g_mainForm = nullptr;
}

Form* mainForm()
{
    return g_mainForm;
}

Form::Form() : Container(nullptr)
{
    // Controls start out visible, but a form must wait for show().
    setVisible(false);
}

Form::~Form()
{
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

void Form::setCaption(std::string caption)
{
    caption_ = std::move(caption);
    notify(Aspect::Caption);
}

void Form::setClientSize(int width, int height)
{
    clientWidth_ = width;
    clientHeight_ = height;
    notify(Aspect::Bounds);
}

void Form::setBoundsOnScreen(Rect outer)
{
    // A stored place without a real size is ignored, and the form keeps its placement.
    if (outer.width <= 0 || outer.height <= 0)
        return;
    const Rect s = backend::screenArea();
    // The size is cut before the position is clamped; otherwise the upper limit could fall below
    // the lower one, which std::clamp does not allow. On a screen 1920 wide starting at 0, a form
    // 400 wide at left 1800 moves to 1520.
    outer.width = std::min(outer.width, s.width);
    outer.height = std::min(outer.height, s.height);
    outer.left = std::clamp(outer.left, s.left, s.left + s.width - outer.width);
    outer.top = std::clamp(outer.top, s.top, s.top + s.height - outer.height);
    // Without this, the first show() could centre the form and lose the stored place.
    placement_ = Placement::AsDesigned;
    setBounds(outer);
}

void Form::show()
{
    if (mainForm_)
        g_mainForm = this;
    if (!attached_) {
        attached_ = true;
        backend::attachForm(*this);
    }
    // Placement is worked out on the first show only, so a form that was moved and hidden returns
    // where it was.
    if (!shownBefore_) {
        const int w = clientWidth_ > 0 ? clientWidth_ : bounds().width;
        const int h = clientHeight_ > 0 ? clientHeight_ : bounds().height;
        Rect r = bounds();
        if (placement_ == Placement::ScreenCenter || (placement_ == Placement::MainFormCenter && !g_mainForm)) {
            const Rect s = backend::screenArea();
            r.left = s.left + (s.width - w) / 2;
            r.top = s.top + (s.height - h) / 2;
        } else if (placement_ == Placement::MainFormCenter) {
            const Rect m = g_mainForm->bounds();
            r.left = m.left + (m.width - w) / 2;
            r.top = m.top + (m.height - h) / 2;
        }
        // The client size serves only for centring; the outer size is kept as it is.
        setBounds(Rect{r.left, r.top, bounds().width, bounds().height});
    }
    shownBefore_ = true;
    showing_ = true;
    setVisible(true);
}

void Form::hide()
{
    showing_ = false;
    active_ = false;
    setVisible(false);
}

void Form::setFocus()
{
    active_ = true;
    notify(Aspect::Focus);
}

void Form::userKeyDown(int key)
{
    if (keyPreview_ && onKeyDown)
        dispatch([&] { onKeyDown(key); });
}

void Form::userClose()
{
    // A close query that raises keeps the window open, after the error is shown.
    bool allowed = true;
    // A handler that raises never assigns its answer, so the false from dispatch() has to refuse
    // the close.
    if (onCloseQuery && !dispatch([&] { allowed = onCloseQuery(); }))
        allowed = false;
    if (!allowed)
        return;
    // The form is already hidden when onClose runs, and the loop is told to quit only after that
    // handler, even if it raised an error that dispatch() showed.
    hide();
    if (onClose)
        dispatch(onClose);
    if (mainForm_)
        Application::quit();
}

void Form::userActivated(bool active)
{
    active_ = active;
}

void Form::userMoved(Rect outer)
{
    setBounds(outer);
}

} // namespace platform
