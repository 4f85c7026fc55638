#pragma once
// The helper threads of the MPEG scan, shared by all the scans of the
// process (the checker runs several at once). They are started when a scan
// first needs them and then kept, each with its read buffer, for every film
// after: a film pays neither for starting threads nor for fresh memory.
// Nothing stops them at the process's end, which ends them anyway.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace mpegscan {

// What a helper thread keeps from one job to the next.
struct HelperWorkspace {
    std::vector<std::uint8_t> buffer;
    std::vector<std::uint32_t> codes;
    std::vector<std::uint32_t> runs;
};

class HelperPool {
public:
    static HelperPool& instance();

    // Reserves up to wanted threads for one scan, of at most allowance in
    // use by all scans together, starting threads where too few are idle
    // (the system may refuse). Returns how many were reserved.
    unsigned reserve(unsigned wanted, unsigned allowance);
    void release(unsigned count);

    // Runs job on one of the threads reserved by the caller.
    void post(std::function<void(HelperWorkspace&)> job);

    HelperPool(const HelperPool&) = delete;
    HelperPool& operator=(const HelperPool&) = delete;

private:
    HelperPool() = default;
    void work();

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void(HelperWorkspace&)>> jobs_;
    unsigned threads_ = 0;
    unsigned reserved_ = 0;
};

// A scan's share of the pool, given back when it ends.
class HelperReservation {
public:
    HelperReservation(unsigned wanted, unsigned allowance)
        : count_(HelperPool::instance().reserve(wanted, allowance))
    {
    }
    ~HelperReservation() { HelperPool::instance().release(count_); }
    HelperReservation(const HelperReservation&) = delete;
    HelperReservation& operator=(const HelperReservation&) = delete;
    unsigned count() const { return count_; }

private:
    unsigned count_;
};

// The helpers all scans together may use when not set otherwise: one for
// each processor the process may run on, at most 8, and none on one.
unsigned defaultHelperAllowance();

} // namespace mpegscan
