// The list view's peer (a report-view ListView) and the gauge's (a window
// of the program's own that draws the bar and its percentage).
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/front/column_fit.h"
#include "platform/front/gauge.h"
#include "platform/front/list_view.h"
#include "platform/ui/win32/win32_ui.h"
#include "platform/base/win32/wide.h"

namespace platform::win32ui {

using win32::narrow;
using win32::widen;
namespace {

int columnFormat(Align align)
{
    return align == Align::Center ? LVCFMT_CENTER : align == Align::Right ? LVCFMT_RIGHT : LVCFMT_LEFT;
}

class ListViewPeer final : public ControlPeer, public DeferredPeer {
public:
    ListViewPeer(FormWindow& form, ListView& list)
        : ControlPeer(list, form.createChild(WC_LISTVIEWW, L"",
                                             WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER
                                                 | (list.multiSelect() ? 0 : LVS_SINGLESEL),
                                             WS_EX_CLIENTEDGE)),
          list_(list)
    {
        ::SendMessageW(window_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(list.font())), FALSE);
        int index = 0;
        for (const ListColumn& c : list.columns()) {
            std::wstring caption = widen(c.caption);
            LVCOLUMNW column{};
            column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            column.fmt = columnFormat(c.align);
            column.cx = scaled(c.width);
            column.pszText = caption.data();
            column.iSubItem = index;
            ::SendMessageW(window_, LVM_INSERTCOLUMNW, index++, reinterpret_cast<LPARAM>(&column));
        }
        fitColumns();
        for (int row = 0; row < list.rowCount(); ++row)
            insertRow(row);
        ::SetWindowSubclass(window_, listProc, 1, reinterpret_cast<DWORD_PTR>(this));
        ::DragAcceptFiles(window_, TRUE);
    }

    ~ListViewPeer() override { ::RemoveWindowSubclass(window_, listProc, 1); }

    void place(const RECT& area) override
    {
        ControlPeer::place(area);
        fitFillingColumn();
    }

    void changed(Aspect aspect, int index) override
    {
        switch (aspect) {
        case Aspect::RowInserted:
            flush();
            insertRow(index);
            // The first rows of a list nobody has moved in get a current,
            // selected row, so that the keys work without a click first.
            if (list_.selectedRow() < 0 && ::SendMessageW(window_, LVM_GETNEXTITEM, -1, LVNI_FOCUSED) < 0) {
                LVITEMW state{};
                state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                state.state = LVIS_SELECTED | LVIS_FOCUSED;
                ::SendMessageW(window_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
            }
            break;
        case Aspect::RowChanged:
            dirtyRows_.insert(index);
            markDirty();
            break;
        case Aspect::RowsCleared:
            dirtyRows_.clear();
            shown_.clear();
            ::SendMessageW(window_, LVM_DELETEALLITEMS, 0, 0);
            break;
        case Aspect::Selection: {
            const LONG_PTR style = ::GetWindowLongPtrW(window_, GWL_STYLE);
            const LONG_PTR wanted = list_.multiSelect() ? style & ~LVS_SINGLESEL : style | LVS_SINGLESEL;
            if (wanted != style)
                ::SetWindowLongPtrW(window_, GWL_STYLE, wanted);
            showSelection();
            break;
        }
        case Aspect::ScrollTo:
            flush();
            ::SendMessageW(window_, LVM_ENSUREVISIBLE, index, FALSE);
            break;
        case Aspect::Font:
            ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(list_.font())), TRUE);
            fitColumns();
            break;
        case Aspect::ColumnWidth:
            fitColumns();
            break;
        case Aspect::Cursor: {
            POINT at{};
            if (::GetCursorPos(&at) && ::WindowFromPoint(at) == window_)
                ::SetCursor(::LoadCursorW(nullptr, list_.cursor() == Cursor::AppStart ? IDC_APPSTARTING : IDC_ARROW));
            break;
        }
        case Aspect::Repaint:
            break;   // the system paints the changed items once, when it paints
        default:
            ControlPeer::changed(aspect, index);
        }
    }

    LRESULT notify(NMHDR* header) override
    {
        if (header->code == LVN_ITEMCHANGED && !settingSelection_) {
            const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
            if ((change->uChanged & LVIF_STATE)
                && ((change->uOldState ^ change->uNewState) & (LVIS_SELECTED | LVIS_FOCUSED)))
                takeSelection();
        }
        if (header->code == LVN_KEYDOWN) {
            const auto* key = reinterpret_cast<NMLVKEYDOWN*>(header);
            if (key->wVKey == 'C' && ::GetKeyState(VK_CONTROL) < 0)
                list_.userCopy();
        }
        return 0;
    }

    Cursor cursor() const override { return list_.cursor(); }

    void flush() override
    {
        for (const int row : dirtyRows_)
            if (row >= 0 && row < list_.rowCount())
                updateRow(row);
        dirtyRows_.clear();
    }

private:
    // Sets a text the item does not show yet: a scan's round changes one
    // column of its row.
    void setText(int row, int column, const std::string& text)
    {
        std::wstring wide = displayText(text);
        std::vector<std::wstring>& shown = shown_[static_cast<std::size_t>(row)];
        if (shown.size() <= static_cast<std::size_t>(column))
            shown.resize(static_cast<std::size_t>(column) + 1);
        if (shown[static_cast<std::size_t>(column)] == wide)
            return;
        shown[static_cast<std::size_t>(column)] = wide;
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = wide.data();
        ::SendMessageW(window_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    }

    void insertRow(int row)
    {
        std::wstring caption = displayText(list_.caption(row));
        shown_.insert(shown_.begin() + row, std::vector<std::wstring>{caption});
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = caption.data();
        ::SendMessageW(window_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int k = 0; k < list_.subItemCount(row); ++k)
            setText(row, k + 1, list_.subItem(row, k));
    }

    void updateRow(int row)
    {
        setText(row, 0, list_.caption(row));
        const int columns = static_cast<int>(list_.columns().size());
        for (int k = 0; k + 1 < columns; ++k)
            setText(row, k + 1, list_.subItem(row, k));
    }

    // The selected rows and the one the user is at, as the control has them.
    void takeSelection()
    {
        std::vector<int> rows;
        for (int r = -1; (r = static_cast<int>(::SendMessageW(window_, LVM_GETNEXTITEM, r, LVNI_SELECTED))) >= 0;)
            rows.push_back(r);
        const int current = static_cast<int>(::SendMessageW(window_, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
        list_.userSelect(rows, current);
    }

    void showSelection()
    {
        settingSelection_ = true;
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = 0;
        ::SendMessageW(window_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        for (const int row : list_.selectedRows()) {
            state.state = row == list_.selectedRow() ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
            ::SendMessageW(window_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
        }
        settingSelection_ = false;
    }

    // Every column but the filling one at its width for the list's font at
    // this DPI (the front's widths are the design's pixels at 96 dpi), as
    // the list view and its header lay out their texts: a cell's text
    // inside 6 pixels on each side, a header's inside three edges.
    void fitColumns()
    {
        const HDC dc = ::GetDC(window_);
        const HGDIOBJ old = ::SelectObject(dc, fontFor(list_.font()));
        const auto textWidth = [dc](const std::string& text) {
            const std::wstring wide = displayText(text);
            SIZE size{};
            ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
            return static_cast<int>(size.cx);
        };
        ColumnMetrics metrics;
        metrics.averageCharWidth =
            textWidth(kAverageWidthSample) / static_cast<double>(std::char_traits<char>::length(kAverageWidthSample));
        metrics.cellTextWidth = textWidth;
        metrics.headerTextWidth = textWidth; // the header takes the list's font
        metrics.cellMargins = scaled(12) + 2;
        metrics.headerMargins = std::max(scaled(12), 6 * ::GetSystemMetrics(SM_CXEDGE)) + 2;
        adjusting_ = true;
        const auto& columns = list_.columns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (!columns[i].fillsFreeWidth)
                ::SendMessageW(window_, LVM_SETCOLUMNWIDTH, i, fittedColumnWidth(columns[i], metrics));
        adjusting_ = false;
        metrics_ = metrics;
        metrics_.cellTextWidth = nullptr;
        metrics_.headerTextWidth = nullptr;
        ::SelectObject(dc, old);
        ::ReleaseDC(window_, dc);
        fitFillingColumn();
    }

    // The filling column takes the width the others leave, at least its
    // minimum.
    void fitFillingColumn()
    {
        RECT r{};
        ::GetClientRect(window_, &r);
        int others = 0;
        int filling = -1;
        const auto& columns = list_.columns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].fillsFreeWidth)
                filling = static_cast<int>(i);
            else
                others += static_cast<int>(::SendMessageW(window_, LVM_GETCOLUMNWIDTH, i, 0));
        }
        if (filling < 0)
            return;
        const int width = std::max(toFontPixels(columns[static_cast<std::size_t>(filling)].minWidth, metrics_),
                                   static_cast<int>(r.right - r.left) - others);
        adjusting_ = true;
        ::SendMessageW(window_, LVM_SETCOLUMNWIDTH, filling, width);
        adjusting_ = false;
    }

    // Files dropped on the list. A column that the user drags narrower than
    // its minimum stops there: the header's change is refused.
    static LRESULT CALLBACK listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR self)
    {
        if (message == WM_DROPFILES) {
            const auto drop = reinterpret_cast<HDROP>(wParam);
            std::vector<std::string> paths;
            const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
                path.resize(::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
                paths.push_back(narrow(path));
            }
            ::DragFinish(drop);
            reinterpret_cast<ListViewPeer*>(self)->list_.userDropFiles(paths);
            return 0;
        }
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
            if ((header->hdr.code == HDN_ITEMCHANGINGW || header->hdr.code == HDN_ITEMCHANGINGA) && header->pitem
                && (header->pitem->mask & HDI_WIDTH)) {
                auto* peer = reinterpret_cast<ListViewPeer*>(self);
                const auto& columns = peer->list_.columns();
                if (header->iItem >= 0 && header->iItem < static_cast<int>(columns.size())
                    && header->pitem->cxy
                           < toFontPixels(columns[static_cast<std::size_t>(header->iItem)].minWidth, peer->metrics_))
                    return TRUE;
            }
            // A width the user gave is the front's, in design pixels.
            if ((header->hdr.code == HDN_ITEMCHANGEDW || header->hdr.code == HDN_ITEMCHANGEDA) && header->pitem
                && (header->pitem->mask & HDI_WIDTH)) {
                auto* peer = reinterpret_cast<ListViewPeer*>(self);
                const auto& columns = peer->list_.columns();
                if (!peer->adjusting_ && header->iItem >= 0 && header->iItem < static_cast<int>(columns.size())
                    && !columns[static_cast<std::size_t>(header->iItem)].fillsFreeWidth)
                    peer->list_.userResizedColumn(header->iItem, toDesignPixels(header->pitem->cxy, peer->metrics_));
            }
        }
        return ::DefSubclassProc(window, message, wParam, lParam);
    }

    ListView& list_;
    ColumnMetrics metrics_;   // the font's scale, for minimum widths and the user's widths
    bool adjusting_ = false;  // the peer itself is setting widths
    bool settingSelection_ = false;
    std::set<int> dirtyRows_;
    std::vector<std::vector<std::wstring>> shown_;   // each row's texts as the control has them
};

LRESULT CALLBACK gaugeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void registerGaugeClass()
{
    static const bool registered = registerWindowClass(kGaugeClass, gaugeProc, false);
    (void)registered;
}

// The filled part's width in pixels and the percentage, which decide
// whether a new progress needs painting.
struct GaugeLook {
    int filled = -1;
    int percent = -1;
    bool operator==(const GaugeLook&) const = default;
};

GaugeLook lookOf(const Gauge& gauge, int width)
{
    const std::int64_t max = gauge.maxValue();
    const std::int64_t progress = std::min(std::max<std::int64_t>(gauge.progress(), 0), max);
    const int filled = max > 0 ? static_cast<int>(progress * width / max) : 0;
    return GaugeLook{filled, gauge.showText() ? gauge.percent() : -1};
}

void paintGauge(HWND window, const Gauge& gauge)
{
    PAINTSTRUCT ps;
    const HDC dc = ::BeginPaint(window, &ps);
    RECT r{};
    ::GetClientRect(window, &r);
    const GaugeLook look = lookOf(gauge, r.right);
    RECT done{0, 0, look.filled, r.bottom};
    RECT rest{look.filled, 0, r.right, r.bottom};
    const HBRUSH fore = ::CreateSolidBrush(toColorRef(gauge.foreColour()));
    const HBRUSH back = ::CreateSolidBrush(toColorRef(gauge.backColour()));
    ::FillRect(dc, &done, fore);
    ::FillRect(dc, &rest, back);
    ::DeleteObject(fore);
    ::DeleteObject(back);
    if (gauge.showText()) {
        // The percentage over the bar, in the back colour over the filled
        // part and the fore colour over the rest.
        const std::wstring text = std::to_wstring(gauge.percent()) + L"%";
        ::SetBkMode(dc, TRANSPARENT);
        ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        for (const auto& [part, colour] : {std::pair{done, gauge.backColour()}, std::pair{rest, gauge.foreColour()}}) {
            const HRGN clip = ::CreateRectRgnIndirect(&part);
            ::SelectClipRgn(dc, clip);
            ::SetTextColor(dc, toColorRef(colour));
            RECT all = r;
            ::DrawTextW(dc, text.c_str(), -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            ::SelectClipRgn(dc, nullptr);
            ::DeleteObject(clip);
        }
    }
    ::EndPaint(window, &ps);
}

LRESULT CALLBACK gaugeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto* gauge = reinterpret_cast<const Gauge*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_PAINT && gauge != nullptr) {
        paintGauge(window, *gauge);
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

HWND createGaugeWindow(FormWindow& form, Gauge& gauge)
{
    registerGaugeClass();
    const HWND window = form.createChild(kGaugeClass, L"", 0, 0);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&gauge));
    return window;
}

class GaugePeer final : public ControlPeer {
public:
    GaugePeer(FormWindow& form, Gauge& gauge) : ControlPeer(gauge, createGaugeWindow(form, gauge)), gauge_(gauge) {}

    void changed(Aspect aspect, int index) override
    {
        switch (aspect) {
        case Aspect::Progress:
        case Aspect::Maximum: {
            // Most blocks of a scan move the bar by less than a pixel.
            RECT r{};
            ::GetClientRect(window_, &r);
            const GaugeLook look = lookOf(gauge_, r.right);
            if (look == painted_)
                break;
            painted_ = look;
            ::InvalidateRect(window_, nullptr, FALSE);
            break;
        }
        case Aspect::ShowText:
        case Aspect::Colour:
            painted_ = GaugeLook{};
            ::InvalidateRect(window_, nullptr, FALSE);
            break;
        default:
            ControlPeer::changed(aspect, index);
        }
    }

private:
    Gauge& gauge_;
    GaugeLook painted_;
};

} // namespace

std::unique_ptr<ControlPeer> makeListViewPeer(FormWindow& form, ListView& list)
{
    return std::make_unique<ListViewPeer>(form, list);
}

std::unique_ptr<ControlPeer> makeGaugePeer(FormWindow& form, Gauge& gauge)
{
    return std::make_unique<GaugePeer>(form, gauge);
}

} // namespace platform::win32ui
