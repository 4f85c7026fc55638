#pragma once
// When the MPEG scan stops to process pending events. A round after every
// block would cost more than the search itself on a fast disk, and is
// invisible to a person: the scan takes one after a block when a few
// milliseconds have passed since the last one (the clock is read every 512
// blocks, once per read of the scan's own: reading it more often costs a
// fast disk more than it gains anyone). Escape, the gauge and the growing
// length column then move as often as anyone can see, and everything a
// round can change (Escape, the option) still takes effect at the block
// after it.
#include <chrono>
#include <cstddef>

namespace mpegscan {

class EventRounds {
public:
    // every 0: rounds by the clock; n: a round after every n-th block.
    explicit EventRounds(std::size_t every);

    // Blocks that may be walked before the next call of after().
    std::size_t blocksBeforeCheck() const { return checkEvery_ - sinceCheck_; }

    // After `blocks` more blocks: whether a round is due now.
    bool after(std::size_t blocks);

    // Whether the rounds go by the clock, and how often.
    bool timed() const { return timed_; }
    static constexpr std::chrono::milliseconds interval() { return kInterval; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{5};
    static constexpr std::size_t kClockEvery = 512;

    bool timed_;
    std::size_t checkEvery_;
    std::size_t sinceCheck_ = 0;
    Clock::time_point last_;
};

inline EventRounds::EventRounds(std::size_t every)
    : timed_(every == 0), checkEvery_(every == 0 ? kClockEvery : every), last_(Clock::now())
{
}

inline bool EventRounds::after(std::size_t blocks)
{
    sinceCheck_ += blocks;
    if (sinceCheck_ < checkEvery_)
        return false;
    sinceCheck_ = 0;
    if (!timed_)
        return true;
    const Clock::time_point now = Clock::now();
    if (now - last_ < kInterval)
        return false;
    last_ = now;
    return true;
}

} // namespace mpegscan
