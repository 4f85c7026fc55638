#pragma once
// The toolkit-neutral component model. A control keeps all of its state
// itself, so every text, flag and caption can be read back on any backend; a
// backend that shows real widgets attaches a Peer and is told of each change.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class Align { Left, Right, Center };

enum class Cursor {
    Default,
    AppStart, // arrow with an hourglass
    HandPoint,
};

// 0xRRGGBB.
using Colour = std::uint32_t;
namespace colours {
constexpr Colour ButtonFace = 0xF0F0F0;
constexpr Colour Silver = 0xC0C0C0;
constexpr Colour Blue = 0x0000FF;
constexpr Colour WindowText = 0x000000;
constexpr Colour Black = 0x000000;
constexpr Colour White = 0xFFFFFF;
} // namespace colours

// What a text's colour stands for. Where the designed colour would not
// read on the window's background (a dark desktop theme), a backend takes
// the theme's colour for the role instead.
enum class ColourRole { Text, Link };

struct Font {
    std::string name = "MS Sans Serif";
    int height = -11; // negative: character height in pixels
    bool bold = false;
    bool underline = false;
    Colour colour = colours::WindowText;
    ColourRole role = ColourRole::Text;
};

// How a control is placed in its parent: at its bounds, or along an edge
// (keeping its height), or filling what the docked controls leave.
enum class Dock { None, Top, Bottom, Fill };

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What changed, for a backend's peer.
enum class Aspect {
    Caption,
    Bounds,
    Enabled,
    Visible,
    Checked,
    Font,
    Colour,
    Cursor,
    Hint,
    Progress,
    Maximum,
    ShowText,
    RowInserted,  // index: the new row
    RowChanged,   // index: the row (caption or sub-items)
    RowsCleared,
    Selection,
    Repaint,
    Focus,
    Items,        // menu items added
    ScrollTo,     // index: the row to bring into sight
    Shortcut,     // a menu item's key
    Appearance,   // how a control is drawn: a label's alignment and marks,
                  // the default button, a form's border
    ColumnWidth,  // index: the list column whose width was set
};

class Peer {
public:
    virtual ~Peer() = default;
    virtual void changed(Aspect aspect, int index) = 0;
};

class Container;

// Anything a backend may show: holds the backend's peer and tells it of changes.
class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // For backends only.
    void attachPeer(std::unique_ptr<Peer> peer);
    Peer* peer() const { return peer_.get(); }

protected:
    void notify(Aspect aspect, int index = -1) const
    {
        if (peer_)
            peer_->changed(aspect, index);
    }

private:
    std::unique_ptr<Peer> peer_;
};

// Base of every control that a form owns.
class Control : public Component {
public:
    explicit Control(Container* parent);
    ~Control() override;

    Container* parent() const { return parent_; }

    const Rect& bounds() const { return bounds_; }
    void setBounds(Rect r);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool visible() const { return visible_; }
    void setVisible(bool on);
    Dock dock() const { return dock_; }
    void setDock(Dock dock)
    {
        dock_ = dock;
        notify(Aspect::Bounds);
    }

private:
    Container* parent_;
    Rect bounds_;
    Dock dock_ = Dock::None;
    bool enabled_ = true;
    bool visible_ = true;
};

// A control that holds other controls (a form, a group box), in creation order.
class Container : public Control {
public:
    using Control::Control;
    const std::vector<Control*>& children() const { return children_; }

private:
    friend class Control;
    std::vector<Control*> children_;
};

} // namespace platform
