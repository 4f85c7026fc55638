#pragma once
// The simple controls of a dialog: labels, bevels, a button and a group box.
#include <functional>
#include <string>

#include "platform/front/control.h"

namespace platform {

class Label : public Control {
public:
    explicit Label(Container* parent) : Control(parent) {}

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    const Font& font() const { return font_; }
    void setFont(Font font);
    // "&" marks an accelerator unless this is false; then it is shown as is.
    bool showAccelChar() const { return showAccelChar_; }
    void setShowAccelChar(bool on) { showAccelChar_ = on; notify(Aspect::Appearance); }
    // Sized to its text (the backend measures it) unless false.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on) { autoSize_ = on; notify(Aspect::Bounds); }
    Align align() const { return align_; }
    void setAlign(Align align) { align_ = align; notify(Aspect::Appearance); }
    bool verticallyCentred() const { return vcentre_; }
    void setVerticallyCentred(bool on) { vcentre_ = on; notify(Aspect::Appearance); }
    Cursor cursor() const { return cursor_; }
    void setCursor(Cursor cursor) { cursor_ = cursor; notify(Aspect::Cursor); }
    const std::string& hint() const { return hint_; }
    void setHint(std::string hint) { hint_ = std::move(hint); notify(Aspect::Hint); }

    std::function<void()> onClick;
    // A click by the user: ignored while disabled.
    void userClick();

private:
    std::string caption_;
    Font font_;
    bool showAccelChar_ = true;
    bool autoSize_ = true;
    Align align_ = Align::Left;
    bool vcentre_ = false;
    Cursor cursor_ = Cursor::Default;
    std::string hint_;
};

// A lowered box, or a single lowered line along one edge of the bounds.
enum class BevelShape { Box, TopLine, BottomLine, LeftLine, RightLine };

class Bevel : public Control {
public:
    explicit Bevel(Container* parent) : Control(parent) {}

    BevelShape shape() const { return shape_; }
    void setShape(BevelShape shape) { shape_ = shape; notify(Aspect::Repaint); }

private:
    BevelShape shape_ = BevelShape::Box;
};

class Button : public Control {
public:
    explicit Button(Container* parent) : Control(parent) {}

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); notify(Aspect::Caption); }
    bool isDefault() const { return default_; }
    void setDefault(bool on) { default_ = on; notify(Aspect::Appearance); }

    std::function<void()> onClick;
    void userClick();

private:
    std::string caption_;
    bool default_ = false;
};

class GroupBox : public Container {
public:
    explicit GroupBox(Container* parent) : Container(parent) {}

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); notify(Aspect::Caption); }

private:
    std::string caption_;
};

} // namespace platform
