/*
 * Turns the scan's callbacks into a percentage, drawn by processEvents() only between
 * scanStarted() and scanEnded().
 */
#include "cli/check_host.h"

#include "cli/output.h"

namespace cli {

void CheckerHost::showMessage(const std::string& text, const std::string& caption)
{
    progress_.erase();
    writeNotice(text, caption, quiet_);
}

void CheckerHost::processEvents()
{
    if (scanning_)
        progress_.update(percent());
}

void CheckerHost::scanEnded()
{
    scanning_ = false;
    position_ = 0;
}

int CheckerHost::percent() const
{
    if (size_ <= 0 || position_ <= 0)
        return 0;
    if (position_ >= size_)
        return 100;
    // Multiplied as double, so a huge position cannot overflow; the cast truncates, so 999 of 1000
    // gives 99.
    return static_cast<int>(static_cast<double>(position_) * 100.0 / static_cast<double>(size_));
}

} // namespace cli
