#pragma once
// A horizontal progress bar that can show its percentage as text.
#include <cstdint>

#include "platform/front/control.h"

namespace platform {

class Gauge : public Control {
public:
    explicit Gauge(Container* parent) : Control(parent) {}

    std::int64_t maxValue() const { return max_; }
    void setMaxValue(std::int64_t max);
    std::int64_t progress() const { return progress_; }
    // Called once per block of a scan: keeps to a compare and a store unless a
    // peer is attached.
    void setProgress(std::int64_t progress)
    {
        if (progress_ == progress)
            return;
        progress_ = progress;
        notify(Aspect::Progress);
    }
    bool showText() const { return showText_; }
    void setShowText(bool on);
    // The percentage the text shows, 0 to 100.
    int percent() const;

    Colour backColour() const { return back_; }
    Colour foreColour() const { return fore_; }
    void setColours(Colour back, Colour fore);

private:
    std::int64_t max_ = 100;
    std::int64_t progress_ = 0;
    bool showText_ = true;
    Colour back_ = colours::White;
    Colour fore_ = colours::Black;
};

} // namespace platform
