#include "inspect/mpeg_helper_pool.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>

#include "platform/system/system.h"

namespace mpegscan {

HelperPool& HelperPool::instance()
{
    // Never destroyed: the threads wait in it until the process ends.
    static HelperPool* pool = new HelperPool;
    return *pool;
}

unsigned HelperPool::reserve(unsigned wanted, unsigned allowance)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    unsigned take = reserved_ >= allowance ? 0 : std::min(wanted, allowance - reserved_);
    while (threads_ < reserved_ + take) {
        try {
            std::thread([this] { work(); }).detach();
            ++threads_;
        } catch (const std::system_error&) {
            take = threads_ - reserved_; // the threads that could be started
        } catch (const std::bad_alloc&) {
            take = threads_ - reserved_;
        }
    }
    reserved_ += take;
    return take;
}

void HelperPool::release(unsigned count)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    reserved_ -= count;
}

void HelperPool::post(std::function<void(HelperWorkspace&)> job)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    posted_.notify_one();
}

void HelperPool::work()
{
    HelperWorkspace workspace;
    for (;;) {
        std::function<void(HelperWorkspace&)> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            posted_.wait(lock, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(workspace);
    }
}

unsigned defaultHelperAllowance()
{
    // The scan's own thread mostly waits for the helpers' chunks, so
    // every processor may have one.
    const unsigned processors = platform::usableProcessors();
    return processors <= 1 ? 0 : std::min(processors, 8u);
}

} // namespace mpegscan
