// The peers of the simple controls: labels (with the link's look and
// tooltip), bevels, the button and the group box; the peers' common base,
// fonts and texts.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "platform/front/form.h"
#include "platform/front/gauge.h"
#include "platform/front/list_view.h"
#include "platform/front/widgets.h"
#include "platform/ui/win32/win32_ui.h"
#include "platform/base/win32/wide.h"

namespace platform::win32ui {

using win32::narrow;
using win32::widen;

// Makes a text fit for one line: each control character, tabs and line breaks included, becomes
// one space, so the length stays what widen gave. multiLineText is the variant that keeps line
// breaks.
std::wstring displayText(const std::string& text)
{
    std::wstring out = widen(text);
    for (wchar_t& c : out)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            c = L' ';
    return out;
}

// CR, LF and CR LF each come out as one CR LF, and other control characters as spaces: "a\nb\r\nc"
// becomes "a\r\nb\r\nc".
std::wstring multiLineText(const std::string& text)
{
    std::wstring out;
    const std::wstring wide = widen(text);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const wchar_t c = wide[i];
        if (c == L'\r' || c == L'\n') {
            out += L"\r\n";
            // The LF of a pair is skipped here, or the pair would count as two line ends.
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
    // Asked once and kept for the life of the process, so that scaled and unscaled share one
    // factor throughout. 96, which means no scaling, serves when the screen gives no usable
    // answer.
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

// Rounds to the nearest pixel: at 144 DPI 8 becomes 12, at 120 DPI it becomes 10. The sign is
// kept, which matters to fontFor, since CreateFontW reads a negative height as the character
// height and a positive one as the cell height.
int scaled(int length)
{
    return ::MulDiv(length, systemDpi(), 96);
}

// The inverse of scaled, but only up to rounding: at 144 DPI 7 pixels give 5, and scaled turns 5
// into 8.
int unscaled(int length)
{
    return ::MulDiv(length, 96, systemDpi());
}

// False when the system refuses the class, as it does for a name this module has already
// registered. No background brush is set, so windows of the class must fill their own background.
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

// Colour has red in the highest of its three bytes, COLORREF has it in the lowest: 0x123456
// becomes 0x563412.
COLORREF toColorRef(Colour colour)
{
    return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

// ButtonFace stands for the system's face colour and is looked up at each call; other values are
// taken literally.
COLORREF faceColour(Colour colour)
{
    return colour == colours::ButtonFace ? ::GetSysColor(COLOR_BTNFACE) : toColorRef(colour);
}

// Makes each font once and hands out the same handle from then on. The handles are shared between
// controls, so a caller may select one but must not delete it. The key holds the unscaled height,
// which is enough because the DPI is fixed for the process; colour is no part of it, as it is set
// when drawing.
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

// The form is told first, while the window still has a parent to find it by; once the window is
// destroyed, GetParent no longer leads there.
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

// The part of a change that is the same for all peers. Captions and fonts are not handled here: a
// peer that shows them overrides this, takes those aspects itself and passes the rest on.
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
        // The peer does not move itself; the form lays out anew, and place receives the resulting
        // area.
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

// An owner-drawn static control. textSize measures and drawText paints with the same font and the
// same displayText, which is what makes an automatically sized label fit its text; a change to one
// of them has to be made in the other.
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
        // With automatic size only the top left corner of the area counts: a text of 40 by 13 in
        // an area that starts at (10, 5) takes (10, 5) to (50, 18).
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
            ::InvalidateRect(window_, nullptr, TRUE);
            // The new text may have another width, and place measures it only when the form lays
            // out again.
            if (label_.autoSize())
                ControlPeer::changed(Aspect::Bounds, -1);
            break;
        case Aspect::Font:
            applyFont();
            if (label_.autoSize())
                ControlPeer::changed(Aspect::Bounds, -1);
            ::InvalidateRect(window_, nullptr, TRUE);
            break;
        case Aspect::Appearance:
        case Aspect::Enabled:
            // The base switches the window for Enabled and does nothing for Appearance. Both need
            // the redraw, since colours and alignment are read from the label while painting.
            ControlPeer::changed(aspect, index);
            ::InvalidateRect(window_, nullptr, TRUE);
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
        // The click arrives only because styleOf sets SS_NOTIFY; a static control without it sends
        // no such notification.
        if (code == STN_CLICKED)
            label_.userClick();
    }
    // A disabled label falls back to the default pointer, so it does not look like a link that can
    // be clicked.
    Cursor cursor() const override { return label_.enabled() ? label_.cursor() : Cursor::Default; }
    Colour textColour() const override { return label_.font().colour; }

private:
    // Drawn by the program, in the font it is measured with, on the form's
    // face: the system's static control draws with widths of its own and
    // its own background.
    static DWORD styleOf(const Label&) { return SS_OWNERDRAW | SS_NOTIFY; }

    UINT textFormat() const
    {
        const Align align = label_.align();
        UINT format = align == Align::Center ? DT_CENTER : align == Align::Right ? DT_RIGHT : DT_LEFT;
        if (!label_.showAccelChar())
            format |= DT_NOPREFIX;
        // DT_VCENTER works only together with DT_SINGLELINE, so a vertically centred label never
        // wraps, whatever its size. Wrapping is left to labels that are neither centred that way
        // nor sized automatically.
        if (label_.verticallyCentred())
            format |= DT_SINGLELINE | DT_VCENTER;
        else if (label_.autoSize())
            format |= DT_SINGLELINE;
        else
            format |= DT_WORDBREAK;
        return format;
    }

    // A line without marks goes out with each character at the place its
    // measured width gives, so that it ends where it was measured to end
    // (a font engine may place its glyphs otherwise, as Wine's does).
    void drawText(HDC dc, const std::wstring& text, RECT r) const
    {
        const UINT format = textFormat();
        // Only DrawTextW turns "&" into an underline and breaks lines; ExtTextOutW would print the
        // mark as it stands. So marked, wrapped and empty texts take the first way.
        const bool marks = (format & DT_NOPREFIX) == 0 && text.find(L'&') != std::wstring::npos;
        if ((format & DT_SINGLELINE) == 0 || marks || text.empty()) {
            ::DrawTextW(dc, text.c_str(), -1, &r, format);
            return;
        }
        const int count = static_cast<int>(text.size());
        // ends[i] becomes the distance from the start of the text to the end of character i. The
        // width limit of 0 has no effect, since the pointer for the number of fitting characters
        // is null.
        std::vector<int> ends(text.size());
        SIZE extent{};
        ::GetTextExtentExPointW(dc, text.c_str(), count, 0, nullptr, ends.data(), &extent);
        // Ends of 7, 12 and 20 give advances of 7, 5 and 8, which add up to the measured width
        // again.
        std::vector<int> advances(text.size());
        for (int i = 0; i < count; ++i)
            advances[i] = ends[i] - (i > 0 ? ends[i - 1] : 0);
        // A text 40 wide centred between 10 and 110 starts at (10 + 110 - 40) / 2 = 40. One wider
        // than the area starts to the left of it when centred or right-aligned, and ETO_CLIPPED
        // cuts off what sticks out.
        int x = r.left;
        if (format & DT_CENTER)
            x = (r.left + r.right - extent.cx) / 2;
        else if (format & DT_RIGHT)
            x = r.right - extent.cx;
        int y = r.top;
        if (format & DT_VCENTER)
            y = (r.top + r.bottom - extent.cy) / 2;
        ::ExtTextOutW(dc, x, y, ETO_CLIPPED, &r, text.c_str(), static_cast<UINT>(count), advances.data());
    }

public:
    // Fills the whole item before the text goes on: the text is drawn with a transparent
    // background, so an earlier caption would otherwise show through.
    bool draw(const DRAWITEMSTRUCT& item) override
    {
        const HDC dc = item.hDC;
        RECT r = item.rcItem;
        FormWindow* form = formWindowOf(::GetParent(window_));
        ::FillRect(dc, &r, form ? form->background() : ::GetSysColorBrush(COLOR_BTNFACE));
        const HGDIOBJ old = ::SelectObject(dc, fontFor(label_.font()));
        ::SetBkMode(dc, TRANSPARENT);
        const std::wstring text = displayText(label_.caption());
        if (label_.enabled()) {
            ::SetTextColor(dc, toColorRef(label_.font().colour));
            drawText(dc, text, r);
        } else {
            // Embossed, as the system shows disabled text.
            RECT shadow = r;
            ::OffsetRect(&shadow, 1, 1);
            ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
            // The light copy, one pixel right and down, goes first so that the grey text lies on
            // top of it.
            drawText(dc, text, shadow);
            ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
            drawText(dc, text, r);
        }
        ::SelectObject(dc, old);
        return true;
    }

private:

    void applyFont()
    {
        ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(label_.font())), TRUE);
    }

    // An empty caption is measured as a space, which gives it the height of a line, while its
    // width is returned as 0. DT_NOPREFIX follows showAccelChar as in textFormat, so a "&" is
    // counted in the width only when it is shown.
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

    // The owner is the form's window, and the system destroys an owned popup together with its
    // owner.
    void addTooltip(HWND owner)
    {
        tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                     owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        hint_ = widen(label_.hint());
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // TTF_IDISHWND makes the label's whole window the tool, named by uId. TTF_SUBCLASS lets
        // the tooltip watch that window's mouse messages by itself, so the form need not relay
        // them.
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

// The style settles only the direction of the line; BevelPeer::place puts it on the right edge of
// the bounds.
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
        // The window shrinks to a strip of 2 pixels, the thickness of an etched line, whatever the
        // DPI. With bounds from 10 to 50, BottomLine keeps 48 to 50. Boxes and frames keep the
        // full area.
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
    // The default button gets the identifier IDOK because IsDialogMessageW turns Enter into a
    // command with that identifier when the dialog names no other default.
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

// The system's group box (so that it is one to the accessibility tools),
// painted by the program: the form's face inside it, which the system's
// leaves unpainted under a parent that clips its children, the etched frame
// and the caption whole in the form's font. The controls in the group are
// its siblings above it, clipped out of its painting.
class GroupBoxPeer final : public ControlPeer {
public:
    // The box must lie beneath its siblings, since paint fills its whole area and WS_CLIPSIBLINGS
    // cuts out only the windows above it. The subclass keeps a plain pointer to this object, so
    // the peer must stay at its address.
    GroupBoxPeer(FormWindow& form, GroupBox& box)
        : ControlPeer(box, form.createChild(L"BUTTON", displayText(box.caption()), BS_GROUPBOX | WS_CLIPSIBLINGS, 0)),
          box_(box)
    {
        ::SetWindowPos(window_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::SetWindowSubclass(window_, &GroupBoxPeer::procedure, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    // The subclass comes off before the base destroys the window; messages sent during the
    // destruction would otherwise reach an object whose derived part is already gone.
    ~GroupBoxPeer() override { ::RemoveWindowSubclass(window_, &GroupBoxPeer::procedure, 1); }

    void changed(Aspect aspect, int index) override
    {
        if (aspect == Aspect::Caption)
            ::SetWindowTextW(window_, displayText(box_.caption()).c_str());
        else
            ControlPeer::changed(aspect, index);
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR self)
    {
        switch (message) {
        case WM_ERASEBKGND:
            // Reports the background as erased, as paint fills all of it; erasing it separately
            // would only add flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            const HDC dc = ::BeginPaint(window, &paint);
            reinterpret_cast<GroupBoxPeer*>(self)->paint(dc);
            ::EndPaint(window, &paint);
            return 0;
        }
        case WM_PRINTCLIENT:
            // The sender supplies the device context here, so there is no BeginPaint or EndPaint
            // around the drawing.
            reinterpret_cast<GroupBoxPeer*>(self)->paint(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_SETTEXT:
        case WM_ENABLE: {
            // The default handling comes first so that the new text or state is stored; the
            // repaint then covers anything it drew in the system's own look.
            const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
            ::InvalidateRect(window, nullptr, TRUE);
            return result;
        }
        default:
            return ::DefSubclassProc(window, message, wParam, lParam);
        }
    }

    void paint(HDC dc)
    {
        RECT r{};
        ::GetClientRect(window_, &r);
        FormWindow* form = formWindowOf(::GetParent(window_));
        const HBRUSH face = form ? form->background() : ::GetSysColorBrush(COLOR_BTNFACE);
        ::FillRect(dc, &r, face);
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(window_, WM_GETFONT, 0, 0));
        const HGDIOBJ old = ::SelectObject(dc, font);
        const std::wstring text = displayText(box_.caption());
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        // An empty text measures 0 high. The font's line height takes its place, so the frame does
        // not jump when a caption is set or cleared.
        if (extent.cy == 0) {
            TEXTMETRICW metrics{};
            ::GetTextMetricsW(dc, &metrics);
            extent.cy = metrics.tmHeight;
        }
        RECT frame = r;
        // The top edge runs through the middle of the caption's line: a caption 16 high puts it at
        // 8.
        frame.top += extent.cy / 2;
        ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            const int left = scaled(8);
            // The gap in the frame for the caption. At 96 DPI a text 50 wide clears 8 to 62 and is
            // written from 10, which leaves 2 pixels free on each side. A long caption stops 2
            // pixels short of the right edge, so the frame's side stays whole.
            RECT caption{left, 0, std::min<LONG>(left + extent.cx + scaled(4), r.right - 2), extent.cy};
            ::FillRect(dc, &caption, face);
            caption.left += scaled(2);
            ::SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, ::GetSysColor(box_.enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        }
        ::SelectObject(dc, old);
    }

    GroupBox& box_;
};

} // namespace

std::unique_ptr<ControlPeer> makeListViewPeer(FormWindow& form, ListView& list);
std::unique_ptr<ControlPeer> makeGaugePeer(FormWindow& form, Gauge& gauge);

// Picks the peer by the control's dynamic type, and the first match wins: a class derived from one
// of those tested must be tested before it. A control of any other kind gives null, which the
// caller has to expect. The peers made here hold references to their controls, so a control must
// outlive its peer.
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
