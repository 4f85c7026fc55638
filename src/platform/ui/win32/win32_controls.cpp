// The peers of the simple controls: labels (with the link's look and
// tooltip), bevels, the button and the group box; the peers' common base,
// fonts and texts.
#include <windows.h>

#include <commctrl.h>

#include <map>
#include <tuple>

#include "platform/front/form.h"
#include "platform/front/gauge.h"
#include "platform/front/list_view.h"
#include "platform/front/widgets.h"
#include "platform/ui/win32/win32_ui.h"
#include "platform/base/win32/wide.h"

namespace platform::win32ui {

using win32::narrow;
using win32::widen;

std::wstring displayText(const std::string& text)
{
    std::wstring out = widen(text);
    for (wchar_t& c : out)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            c = L' ';
    return out;
}

std::wstring multiLineText(const std::string& text)
{
    std::wstring out;
    const std::wstring wide = widen(text);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const wchar_t c = wide[i];
        if (c == L'\r' || c == L'\n') {
            out += L"\r\n";
            if (c == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n')
                ++i;
        } else {
            out.push_back(c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) ? L' ' : c);
        }
    }
    return out;
}

namespace {

int systemDpi()
{
    static const int dpi = [] {
        const HDC screen = ::GetDC(nullptr);
        const int d = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        return d > 0 ? d : 96;
    }();
    return dpi;
}

} // namespace

int scaled(int length)
{
    return ::MulDiv(length, systemDpi(), 96);
}

int unscaled(int length)
{
    return ::MulDiv(length, 96, systemDpi());
}

bool registerWindowClass(const wchar_t* name, WNDPROC procedure, bool withIcon)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = withIcon ? ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1)) : nullptr;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return ::RegisterClassExW(&wc) != 0;
}

COLORREF toColorRef(Colour colour)
{
    return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

HFONT fontFor(const Font& font)
{
    static std::map<std::tuple<std::string, int, bool, bool>, HFONT> made;
    const auto key = std::make_tuple(font.name, font.height, font.bold, font.underline);
    if (const auto it = made.find(key); it != made.end())
        return it->second;
    HFONT f = ::CreateFontW(scaled(font.height), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, font.underline, FALSE,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, widen(font.name).c_str());
    made.emplace(key, f);
    return f;
}

ControlPeer::~ControlPeer()
{
    if (const HWND parent = ::GetParent(window_))
        if (FormWindow* form = formWindowOf(parent))
            form->forget(this);
    ::DestroyWindow(window_);
}

void ControlPeer::place(const RECT& area)
{
    ::MoveWindow(window_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

void ControlPeer::changed(Aspect aspect, int)
{
    switch (aspect) {
    case Aspect::Enabled:
        ::EnableWindow(window_, control_.enabled());
        break;
    case Aspect::Visible:
        ::ShowWindow(window_, control_.visible() ? SW_SHOW : SW_HIDE);
        break;
    case Aspect::Bounds:
        if (FormWindow* form = formWindowOf(::GetParent(window_)))
            form->layout();
        break;
    case Aspect::Repaint:
        ::InvalidateRect(window_, nullptr, TRUE);
        break;
    default:
        break;
    }
}

namespace {

DWORD alignStyle(Align align)
{
    return align == Align::Center ? SS_CENTER : align == Align::Right ? SS_RIGHT : SS_LEFT;
}

class LabelPeer final : public ControlPeer {
public:
    LabelPeer(FormWindow& form, Label& label)
        : ControlPeer(label, form.createChild(L"STATIC", displayText(label.caption()), styleOf(label), 0)),
          label_(label)
    {
        applyFont();
        if (!label.hint().empty())
            addTooltip(form.window());
    }

    void place(const RECT& area) override
    {
        RECT r = area;
        if (label_.autoSize()) {
            const SIZE s = textSize();
            r.right = r.left + s.cx;
            r.bottom = r.top + s.cy;
        }
        ControlPeer::place(r);
    }

    void changed(Aspect aspect, int index) override
    {
        switch (aspect) {
        case Aspect::Caption:
            ::SetWindowTextW(window_, displayText(label_.caption()).c_str());
            if (label_.autoSize())
                ControlPeer::changed(Aspect::Bounds, -1);
            break;
        case Aspect::Font:
            applyFont();
            break;
        case Aspect::Hint:
            if (tooltip_ == nullptr)
                addTooltip(::GetParent(window_));
            break;
        default:
            ControlPeer::changed(aspect, index);
        }
    }

    void command(int code) override
    {
        if (code == STN_CLICKED)
            label_.userClick();
    }
    Cursor cursor() const override { return label_.enabled() ? label_.cursor() : Cursor::Default; }
    Colour textColour() const override { return label_.font().colour; }

private:
    static DWORD styleOf(const Label& label)
    {
        DWORD style = alignStyle(label.align()) | SS_NOTIFY;
        if (!label.showAccelChar())
            style |= SS_NOPREFIX;
        if (label.verticallyCentred())
            style |= SS_CENTERIMAGE;
        return style;
    }

    void applyFont()
    {
        ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(label_.font())), TRUE);
    }

    SIZE textSize() const
    {
        const HDC dc = ::GetDC(window_);
        const HGDIOBJ old = ::SelectObject(dc, fontFor(label_.font()));
        RECT r{0, 0, 0, 0};
        const std::wstring text = displayText(label_.caption());
        ::DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r,
                    DT_CALCRECT | DT_SINGLELINE | (label_.showAccelChar() ? 0 : DT_NOPREFIX));
        ::SelectObject(dc, old);
        ::ReleaseDC(window_, dc);
        return SIZE{text.empty() ? 0 : r.right, r.bottom};
    }

    void addTooltip(HWND owner)
    {
        tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                     owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        hint_ = widen(label_.hint());
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = owner;
        tool.uId = reinterpret_cast<UINT_PTR>(window_);
        tool.lpszText = hint_.data();
        ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    Label& label_;
    HWND tooltip_ = nullptr;
    std::wstring hint_;
};

DWORD bevelStyle(BevelShape shape)
{
    switch (shape) {
    case BevelShape::TopLine:
    case BevelShape::BottomLine:
        return SS_ETCHEDHORZ;
    case BevelShape::LeftLine:
    case BevelShape::RightLine:
        return SS_ETCHEDVERT;
    default:
        return SS_ETCHEDFRAME;
    }
}

class BevelPeer final : public ControlPeer {
public:
    BevelPeer(FormWindow& form, Bevel& bevel)
        : ControlPeer(bevel, form.createChild(L"STATIC", L"", bevelStyle(bevel.shape()), 0)), bevel_(bevel)
    {
    }

    // A line lies along its edge of the bounds.
    void place(const RECT& area) override
    {
        RECT r = area;
        switch (bevel_.shape()) {
        case BevelShape::TopLine: r.bottom = r.top + 2; break;
        case BevelShape::BottomLine: r.top = r.bottom - 2; break;
        case BevelShape::LeftLine: r.right = r.left + 2; break;
        case BevelShape::RightLine: r.left = r.right - 2; break;
        default: break;
        }
        ControlPeer::place(r);
    }

private:
    Bevel& bevel_;
};

class ButtonPeer final : public ControlPeer {
public:
    ButtonPeer(FormWindow& form, Button& button)
        : ControlPeer(button, form.createChild(L"BUTTON", widen(button.caption()),
                                               WS_TABSTOP | (button.isDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0,
                                               button.isDefault() ? IDOK : 0)),
          button_(button)
    {
    }

    void changed(Aspect aspect, int index) override
    {
        if (aspect == Aspect::Caption)
            ::SetWindowTextW(window_, widen(button_.caption()).c_str());
        else
            ControlPeer::changed(aspect, index);
    }

    void command(int code) override
    {
        if (code == BN_CLICKED)
            button_.userClick();
    }

private:
    Button& button_;
};

class GroupBoxPeer final : public ControlPeer {
public:
    GroupBoxPeer(FormWindow& form, GroupBox& box)
        : ControlPeer(box, form.createChild(L"BUTTON", displayText(box.caption()), BS_GROUPBOX, 0)), box_(box)
    {
        ::SetWindowPos(window_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    void changed(Aspect aspect, int index) override
    {
        if (aspect == Aspect::Caption)
            ::SetWindowTextW(window_, displayText(box_.caption()).c_str());
        else
            ControlPeer::changed(aspect, index);
    }

private:
    GroupBox& box_;
};

} // namespace

std::unique_ptr<ControlPeer> makeListViewPeer(FormWindow& form, ListView& list);
std::unique_ptr<ControlPeer> makeGaugePeer(FormWindow& form, Gauge& gauge);

std::unique_ptr<ControlPeer> makePeer(FormWindow& form, Control& control)
{
    if (auto* list = dynamic_cast<ListView*>(&control))
        return makeListViewPeer(form, *list);
    if (auto* gauge = dynamic_cast<Gauge*>(&control))
        return makeGaugePeer(form, *gauge);
    if (auto* label = dynamic_cast<Label*>(&control))
        return std::make_unique<LabelPeer>(form, *label);
    if (auto* bevel = dynamic_cast<Bevel*>(&control))
        return std::make_unique<BevelPeer>(form, *bevel);
    if (auto* button = dynamic_cast<Button*>(&control))
        return std::make_unique<ButtonPeer>(form, *button);
    if (auto* box = dynamic_cast<GroupBox*>(&control))
        return std::make_unique<GroupBoxPeer>(form, *box);
    return nullptr;
}

} // namespace platform::win32ui
