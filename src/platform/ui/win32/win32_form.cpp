// The window of a form: its styles and place, the layout of its controls,
// and the messages it routes to their peers.
#include <windows.h>

#include <windowsx.h>

#include <algorithm>

#include "platform/front/form.h"
#include "platform/front/list_view.h"
#include "platform/front/menu.h"
#include "platform/ui/win32/win32_ui.h"
#include "platform/base/win32/wide.h"

namespace platform::win32ui {

using win32::narrow;
using win32::widen;
namespace {

LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (FormWindow* form = formWindowOf(window))
        return form->handle(message, wParam, lParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void registerClass()
{
    static const bool registered = registerWindowClass(kFormClass, formProc, true);
    (void)registered;
}

DWORD styleOf(const Form& form)
{
    if (form.borderStyle() == BorderStyle::FixedDialog)
        return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
}

DWORD exStyleOf(const Form& form)
{
    return form.borderStyle() == BorderStyle::FixedDialog ? WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT
                                                          : WS_EX_CONTROLPARENT;
}

// Where a control's bounds lie in the form: a group box's controls are
// placed inside it.
RECT placeOf(const Control& control)
{
    int left = control.bounds().left;
    int top = control.bounds().top;
    for (const Container* c = control.parent(); c != nullptr && c->parent() != nullptr; c = c->parent()) {
        left += c->bounds().left;
        top += c->bounds().top;
    }
    return RECT{scaled(left), scaled(top), scaled(left + control.bounds().width),
                scaled(top + control.bounds().height)};
}

void collect(const Container& container, std::vector<Control*>& out)
{
    for (Control* child : container.children()) {
        out.push_back(child);
        if (const auto* inner = dynamic_cast<const Container*>(child))
            collect(*inner, out);
    }
}

} // namespace

FormWindow* formWindowOf(HWND window)
{
    return reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

FormWindow::FormWindow(Form& form) : form_(form)
{
    registerClass();
    font_ = fontFor(form.font());
    background_ = ::CreateSolidBrush(faceColour(form.colour()));
    HWND owner = nullptr;
    if (!form.isMainForm() && mainForm() != nullptr && mainForm() != &form && mainForm()->peer() != nullptr)
        owner = formWindowOfForm(*mainForm());
    const Rect& b = form.bounds();
    window_ = ::CreateWindowExW(exStyleOf(form), kFormClass, widen(form.caption()).c_str(), styleOf(form),
                                scaled(b.left), scaled(b.top), scaled(b.width), scaled(b.height), owner, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (form.menu() != nullptr) {
        menuBar_ = buildMenuBar(*form.menu(), window_);
        ::SetMenu(window_, menuBar_);
    }
    std::vector<Control*> controls;
    collect(form, controls);
    for (Control* control : controls) {
        std::unique_ptr<ControlPeer> peer = makePeer(*this, *control);
        if (!peer)
            continue;
        peers_.push_back(peer.get());
        control->attachPeer(std::move(peer));
    }
    if (form.clientWidth() > 0)
        applyClientSize();
    layout();
}

FormWindow::~FormWindow()
{
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
}

HWND FormWindow::createChild(const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle,
                             int id)
{
    if (id == 0)
        id = nextId_++;
    HWND child = ::CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                   window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return child;
}

COLORREF FormWindow::face() const
{
    return faceColour(form_.colour());
}

void FormWindow::forget(ControlPeer* peer)
{
    peers_.erase(std::remove(peers_.begin(), peers_.end(), peer), peers_.end());
}

ControlPeer* FormWindow::peerOf(HWND child) const
{
    for (ControlPeer* peer : peers_)
        if (peer->window() == child)
            return peer;
    return nullptr;
}

void FormWindow::applyClientSize()
{
    RECT r{0, 0, scaled(form_.clientWidth()), scaled(form_.clientHeight())};
    ::AdjustWindowRectEx(&r, styleOf(form_), menuBar_ != nullptr, exStyleOf(form_));
    ::SetWindowPos(window_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::layout()
{
    RECT area{};
    ::GetClientRect(window_, &area);
    // Top and bottom first, in order; what fills takes what they leave.
    for (ControlPeer* peer : peers_) {
        const Control& c = peer->control();
        const int h = scaled(c.bounds().height);
        if (c.dock() == Dock::Top) {
            peer->place(RECT{area.left, area.top, area.right, area.top + h});
            area.top += h;
        } else if (c.dock() == Dock::Bottom) {
            peer->place(RECT{area.left, area.bottom - h, area.right, area.bottom});
            area.bottom -= h;
        }
    }
    for (ControlPeer* peer : peers_) {
        const Control& c = peer->control();
        if (c.dock() == Dock::Fill)
            peer->place(area);
        else if (c.dock() == Dock::None)
            peer->place(placeOf(c));
    }
}

void FormWindow::rememberPlace()
{
    RECT r{};
    if (!::GetWindowRect(window_, &r))
        return;
    applying_ = true;
    form_.userMoved(Rect{unscaled(r.left), unscaled(r.top), unscaled(r.right - r.left), unscaled(r.bottom - r.top)});
    applying_ = false;
}

LRESULT FormWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        layout();
        return 0;
    case WM_CLOSE:
        form_.userClose();
        return 0;
    case WM_ERASEBKGND: {
        RECT r{};
        ::GetClientRect(window_, &r);
        ::FillRect(reinterpret_cast<HDC>(wParam), &r, background_);
        return 1;
    }
    case WM_ACTIVATE:
        form_.userActivated(LOWORD(wParam) != WA_INACTIVE);
        break;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const auto from = reinterpret_cast<HWND>(lParam);
        if (from == nullptr && HIWORD(wParam) == 0 && menuCommand(id))
            return 0;
        if (from == nullptr && id == IDCANCEL && form_.borderStyle() == BorderStyle::FixedDialog) {
            form_.userClose();   // Escape in the dialog
            return 0;
        }
        if (ControlPeer* peer = peerOf(from))
            peer->command(HIWORD(wParam));
        return 0;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (ControlPeer* peer = peerOf(header->hwndFrom))
            return peer->notify(header);
        return 0;
    }
    case WM_CONTEXTMENU: {
        ControlPeer* peer = peerOf(reinterpret_cast<HWND>(wParam));
        auto* list = peer ? dynamic_cast<ListView*>(&peer->control()) : nullptr;
        if (list == nullptr || list->popupMenu() == nullptr)
            break;
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (at.x == -1 && at.y == -1) {
            RECT r{};
            ::GetWindowRect(peer->window(), &r);
            at = POINT{r.left + 10, r.top + 30};
        }
        runPopup(*list->popupMenu(), window_, at);
        return 0;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (ControlPeer* peer = peerOf(item->hwndItem))
            return peer->draw(*item);
        break;
    }
    case WM_CTLCOLORSTATIC: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        ::SetBkColor(dc, face());
        if (ControlPeer* peer = peerOf(reinterpret_cast<HWND>(lParam)))
            ::SetTextColor(dc, toColorRef(peer->textColour()));
        return reinterpret_cast<LRESULT>(background_);
    }
    case WM_SETCURSOR: {
        ControlPeer* peer = peerOf(reinterpret_cast<HWND>(wParam));
        if (peer == nullptr || LOWORD(lParam) != HTCLIENT || peer->cursor() == Cursor::Default)
            break;
        ::SetCursor(::LoadCursorW(nullptr, peer->cursor() == Cursor::AppStart ? IDC_APPSTARTING : IDC_HAND));
        return TRUE;
    }
    default:
        break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

// The form's own peer: caption, place, visibility and focus.
class FormPeer final : public Peer {
public:
    explicit FormPeer(Form& form) : window_(std::make_unique<FormWindow>(form)) {}
    FormWindow& window() { return *window_; }

    void changed(Aspect aspect, int) override
    {
        FormWindow& w = *window_;
        const HWND hwnd = w.window();
        switch (aspect) {
        case Aspect::Caption:
            ::SetWindowTextW(hwnd, widen(w.form().caption()).c_str());
            break;
        case Aspect::Bounds: {
            if (w.applying())
                break;
            const Rect& b = w.form().bounds();
            ::SetWindowPos(hwnd, nullptr, scaled(b.left), scaled(b.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (w.form().clientWidth() > 0)
                w.applyClientSize();
            else
                ::SetWindowPos(hwnd, nullptr, 0, 0, scaled(b.width), scaled(b.height),
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        case Aspect::Visible:
            if (w.form().visible()) {
                ::ShowWindow(hwnd, SW_SHOW);
                ::SetForegroundWindow(hwnd);
                // The control that has the keys when the form first shows.
                if (!focusGiven_ && w.form().activeControl())
                    if (auto* peer = dynamic_cast<ControlPeer*>(w.form().activeControl()->peer()))
                        ::SetFocus(peer->window());
                focusGiven_ = true;
            } else {
                w.rememberPlace();
                ::ShowWindow(hwnd, SW_HIDE);
            }
            break;
        case Aspect::Focus:
            ::SetForegroundWindow(hwnd);
            ::SetActiveWindow(hwnd);
            break;
        case Aspect::Enabled:
            ::EnableWindow(hwnd, w.form().enabled());
            break;
        default:
            break;
        }
    }

private:
    std::unique_ptr<FormWindow> window_;
    bool focusGiven_ = false;
};

HWND formWindowOfForm(Form& form)
{
    auto* peer = dynamic_cast<FormPeer*>(form.peer());
    return peer ? peer->window().window() : nullptr;
}

void attachFormWindow(Form& form)
{
    if (form.peer() != nullptr)
        return;
    form.attachPeer(std::make_unique<FormPeer>(form));
}

} // namespace platform::win32ui
