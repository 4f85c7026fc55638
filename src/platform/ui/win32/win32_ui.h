#pragma once
// Shared parts of the Win32 user-interface backend: the form windows, the
// peers' common base, fonts and texts.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/front/control.h"

namespace platform {
class Form;
class ListView;
class MainMenu;
class MenuItem;
class OpenFileDialog;
class PopupMenu;
} // namespace platform

namespace platform::win32ui {

inline const wchar_t* const kFormClass = L"KlippvyForm";
inline const wchar_t* const kGaugeClass = L"KlippvyGauge";

// A text for a control: UTF-16, each control character shown as a space.
std::wstring displayText(const std::string& text);
// As displayText, but CR LF, CR and LF break the line.
std::wstring multiLineText(const std::string& text);
COLORREF toColorRef(Colour colour);
// A form's colour as the screen shows it: the button face is the system's.
COLORREF faceColour(Colour colour);
// A window class of the program's own, with the arrow cursor and, for a
// form, the program's icon.
bool registerWindowClass(const wchar_t* name, WNDPROC procedure, bool withIcon);
// A font made once for each look and kept until the process ends.
HFONT fontFor(const Font& font);

// The peer of a control: its window, placed in the form's client area.
class ControlPeer : public Peer {
public:
    ControlPeer(Control& control, HWND window) : control_(control), window_(window) {}
    ~ControlPeer() override;
    HWND window() const { return window_; }
    Control& control() const { return control_; }
    // Places the window at the rectangle, in the form's client coordinates.
    virtual void place(const RECT& area);
    void changed(Aspect aspect, int index) override;
    // A command (WM_COMMAND) or notification (WM_NOTIFY) from the window.
    virtual void command(int /*code*/) {}
    virtual LRESULT notify(NMHDR* /*header*/) { return 0; }
    // Draws an owner-drawn control (WM_DRAWITEM); false when it is none.
    virtual bool draw(const DRAWITEMSTRUCT& /*item*/) { return false; }
    virtual Cursor cursor() const { return Cursor::Default; }
    virtual Colour textColour() const { return colours::WindowText; }

protected:
    Control& control_;
    HWND window_;
};

// The window of a form and the peers of the controls it holds.
class FormWindow {
public:
    explicit FormWindow(Form& form);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND window() const { return window_; }
    Form& form() const { return form_; }
    HFONT font() const { return font_; }
    // The brush of the form's face, behind its labels and inside its groups.
    HBRUSH background() const { return background_; }
    COLORREF face() const;
    // A child window of the form, with the form's font; id 0 takes the next.
    HWND createChild(const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle, int id = 0);
    // A peer that goes before its form.
    void forget(ControlPeer* peer);
    // Places every control: the docked ones along the edges, the rest at
    // their bounds (a group box's controls inside it).
    void layout();
    void applyClientSize();
    // Tells the form where its window is, before it is hidden.
    void rememberPlace();
    bool applying() const { return applying_; }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    ControlPeer* peerOf(HWND child) const;

    Form& form_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HBRUSH background_ = nullptr;
    HMENU menuBar_ = nullptr;
    int nextId_ = 100;
    bool applying_ = false;
    std::vector<ControlPeer*> peers_;
};

// The form of a top-level window of this program, or none.
FormWindow* formWindowOf(HWND window);
// The window of a form that has its peer, or none.
HWND formWindowOfForm(Form& form);
// Gives the form its window and every control its peer.
void attachFormWindow(Form& form);

// Menus: the main menu's bar, and a popup built when it opens.
HMENU buildMenuBar(MainMenu& menu, HWND owner);
void runPopup(PopupMenu& popup, HWND owner, POINT at);
// A menu command (WM_COMMAND from a menu); false when the id is no item's.
bool menuCommand(int id);
// A key press that is a menu item's shortcut chooses the item; true then.
bool menuShortcut(const MSG& msg);
// The virtual key and whether Ctrl goes with it: "Ctrl+O", "F1".
bool parseShortcut(const std::string& keys, UINT& key, bool& control);

// The peers of the controls, made by the form window.
std::unique_ptr<ControlPeer> makePeer(FormWindow& form, Control& control);

// Peers whose windows are brought up to date when events are processed
// (at most once per throttle interval) rather than on every change: a scan
// changes its row for every block it reads.
class DeferredPeer {
public:
    virtual ~DeferredPeer();
    virtual void flush() = 0;

protected:
    void markDirty();

private:
    bool pending_ = false;
    friend void flushDeferred();
};
void flushDeferred();

// The controls are laid out in pixels at 96 dots per inch; the program is
// aware of the screen's DPI, so the backend scales every size and place by
// the system's DPI and the front sees 96-DPI units only.
int scaled(int length);
int unscaled(int length);

// How long to wait between two throttled rounds of event processing.
constexpr unsigned kThrottleMilliseconds = 15;

} // namespace platform::win32ui
