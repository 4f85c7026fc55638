/*
 * Holds the range, position and look of a progress bar and calls notify after a change.
 */
#include "platform/front/gauge.h"

namespace platform {

void Gauge::setMaxValue(std::int64_t max)
{
    max_ = max;
    notify(Aspect::Maximum);
}

void Gauge::setShowText(bool on)
{
    if (showText_ == on)
        return;
    showText_ = on;
    notify(Aspect::ShowText);
}

int Gauge::percent() const
{
    if (max_ <= 0 || progress_ <= 0)
        return 0;
    if (progress_ >= max_)
        return 100;
    // The fraction is cut off: 2 of 3 gives 66. Using double keeps the multiplication from
    // overflowing.
    return static_cast<int>(static_cast<double>(progress_) * 100.0 / static_cast<double>(max_));
}

void Gauge::setColours(Colour back, Colour fore)
{
    back_ = back;
    fore_ = fore;
    notify(Aspect::Colour);
}

} // namespace platform
