#pragma once
// A top-level window with a caption, a place and size, and components.
#include <functional>
#include <string>
#include <vector>

#include "platform/front/control.h"

namespace platform {

class MainMenu;

enum class BorderStyle {
    Sizeable,    // ordinary resizable window
    FixedDialog, // cannot be resized; close box only
};

enum class Placement {
    AsDesigned,        // at bounds()
    ScreenCenter,      // centred on the screen when shown
    MainFormCenter,    // centred over the main form the first time, then where it was
};

// Virtual key codes that handlers compare against.
namespace keys {
constexpr int Escape = 27;
constexpr int Enter = 13;
} // namespace keys

class Form : public Container {
public:
    Form();
    ~Form() override;

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);

    // bounds() is the outer size and place; the client size, when set, wins
    // for the window's inner area (dialogs are laid out by it).
    int clientWidth() const { return clientWidth_; }
    int clientHeight() const { return clientHeight_; }
    void setClientSize(int width, int height);

    // Places the form at `outer` (a stored place) as far as it lies on the
    // screen that is there: made smaller where it is larger than the screen,
    // moved onto it where it lies off it; the placement becomes AsDesigned.
    void setBoundsOnScreen(Rect outer);

    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style) { borderStyle_ = style; notify(Aspect::Appearance); }
    Placement placement() const { return placement_; }
    void setPlacement(Placement placement) { placement_ = placement; }
    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); notify(Aspect::Font); }
    Colour colour() const { return colour_; }
    void setColour(Colour colour) { colour_ = colour; notify(Aspect::Colour); }
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }
    MainMenu* menu() const { return menu_; }
    void setMenu(MainMenu* menu) { menu_ = menu; }
    // Keys that close the form as its close box does ("Ctrl+Q"), wherever
    // the focus is in it; set before the first show.
    const std::vector<std::string>& closeKeys() const { return closeKeys_; }
    void setCloseKeys(std::vector<std::string> keys) { closeKeys_ = std::move(keys); }
    // The control that has the keyboard focus when the form shows.
    Control* activeControl() const { return activeControl_; }
    void setActiveControl(Control* control) { activeControl_ = control; }

    // Shows the form (centring it as its placement says) and makes it visible.
    void show();
    void hide();
    bool showing() const { return showing_; }
    void setFocus();
    bool active() const { return active_; }
    // Whether the form has been shown before (for MainFormCenter).
    bool shownBefore() const { return shownBefore_; }

    // Handlers.
    std::function<void(int key)> onKeyDown;  // with key preview: before the focused control
    std::function<bool()> onCloseQuery;      // return false to keep the window open
    std::function<void()> onClose;           // after a close was allowed

    // Events from the backend or from a test acting as the user.
    void userKeyDown(int key);
    // The close box: asks onCloseQuery, then hides the form; for the main
    // form the application's message loop ends.
    void userClose();
    void userActivated(bool active);
    void userMoved(Rect outer);

    // Marks this as the main form: closing it ends the application.
    void setMainForm(bool on) { mainForm_ = on; }
    bool isMainForm() const { return mainForm_; }

private:
    std::string caption_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    Placement placement_ = Placement::AsDesigned;
    Font font_;
    Colour colour_ = colours::ButtonFace;
    bool keyPreview_ = false;
    MainMenu* menu_ = nullptr;
    std::vector<std::string> closeKeys_;
    Control* activeControl_ = nullptr;
    bool showing_ = false;
    bool active_ = false;
    bool shownBefore_ = false;
    bool mainForm_ = false;
    bool attached_ = false;
};

// The form that placement MainFormCenter centres over.
Form* mainForm();

} // namespace platform
