#include "cli/parallel_check.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "cli/use_noticing_lookup.h"
#include "cli/error_text.h"
#include "inspect/file_check.h"

namespace cli {
namespace {

// The host of one file's check on a worker thread: messages are kept for
// the file's turn, the scan's progress is left where the waiting thread can
// read it.
class WorkerHost : public CheckHost {
public:
    WorkerHost(FileCheck& check, bool wholeFile, bool containers, std::atomic<int>& percent,
               const std::atomic<bool>& stop)
        : check_(check), wholeFile_(wholeFile), containers_(containers), percent_(percent), stop_(stop)
    {
    }

    void showMessage(const std::string& text, const std::string& caption) override
    {
        check_.messages.emplace_back(text, caption);
    }
    bool countWholeFile() const override { return wholeFile_; }
    bool readContainers() const override { return containers_; }
    bool abortRequested() const override { return stop_.load(std::memory_order_relaxed); }
    void scanSizeKnown(std::int64_t size) override { size_ = size; }
    void scanPosition(std::int64_t position) override
    {
        if (size_ > 0)
            percent_.store(static_cast<int>(std::min<std::int64_t>(100, position * 100 / size_)),
                           std::memory_order_relaxed);
    }

private:
    FileCheck& check_;
    bool wholeFile_;
    bool containers_;
    std::atomic<int>& percent_;
    const std::atomic<bool>& stop_;
    std::int64_t size_ = 0;
};

} // namespace

void checkInParallel(const std::vector<std::string>& files, const CodecLookup& codecs, const ParallelJobs& jobs)
{
    const std::size_t count = files.size();
    // A finished file waits here for its turn; pointers, so that a long batch
    // holds only what is finished and not yet written.
    std::vector<std::unique_ptr<FileCheck>> finished(count);
    // -1 until a scan tells how far it is.
    const auto percent = std::make_unique<std::atomic<int>[]>(count);
    for (std::size_t i = 0; i < count; ++i)
        percent[i].store(-1, std::memory_order_relaxed);
    std::mutex lock;
    std::condition_variable newFinished;
    // The file whose turn it is while the writing thread waits for it (none
    // otherwise): only its end wakes that thread, not every file's, which
    // costs a call of the system each time.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t awaited = kNone;
    std::atomic<std::size_t> next{0};
    // Set when the results are no longer wanted: the workers take no more
    // files and end their scans.
    std::atomic<bool> stop{false};

    // Files that a worker took but had no memory to check: the writing
    // thread checks them itself. And how many workers still take files.
    std::vector<char> abandoned(count, 0);
    std::size_t liveWorkers = 0;

    // False when a worker had no memory for the file's result.
    const auto checkOne = [&](std::size_t i, bool onWorker) {
        std::unique_ptr<FileCheck> k;
        try {
            k = std::make_unique<FileCheck>();
            WorkerHost host(*k, jobs.wholeFile, jobs.containers, percent[i], stop);
            FileCheck& check = *k;
            const UseNoticingLookup lookup(codecs, [&check] { check.usedCodecs = true; });
            try {
                checkFile(files[i], k->row, k->info, lookup, host);
            } catch (const std::exception& e) {
                k->error = errorText(e);
            }
        } catch (const std::bad_alloc&) {
            if (!onWorker)
                throw;
            bool wake = false;
            {
                const std::lock_guard<std::mutex> guard(lock);
                abandoned[i] = 1;
                wake = awaited == i;
            }
            if (wake)
                newFinished.notify_all();
            return false;
        }
        bool wake = false;
        {
            const std::lock_guard<std::mutex> guard(lock);
            finished[i] = std::move(k);
            wake = awaited == i;
        }
        if (wake)
            newFinished.notify_all();
        return true;
    };
    const auto work = [&] {
        for (std::size_t i; !stop.load() && (i = next.fetch_add(1)) < count;)
            if (!checkOne(i, true))
                break;
        {
            const std::lock_guard<std::mutex> guard(lock);
            --liveWorkers;
        }
        newFinished.notify_all();
    };

    // A thread that cannot be started (a limit on processes or memory)
    // leaves the batch to those that could, down to this thread alone.
    std::vector<std::jthread> threads;
    const std::size_t threadCount = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, jobs.threads)), count);
    try {
        threads.reserve(threadCount);
        for (std::size_t t = 0; t < threadCount; ++t) {
            {
                const std::lock_guard<std::mutex> guard(lock);
                ++liveWorkers;
            }
            try {
                threads.emplace_back(work);
            } catch (...) {
                const std::lock_guard<std::mutex> guard(lock);
                --liveWorkers;
                throw;
            }
        }
    } catch (const std::exception&) {
    }
    const auto stopWorkers = [&] {
        stop.store(true);
        threads.clear();
    };

    for (std::size_t i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> guard(lock);
        awaited = i;
        while (finished[i] == nullptr) {
            // A file no worker will check (any more) is checked here: one
            // given back, or, with no worker left, the next one untaken,
            // which is this one, since every file taken ends finished or
            // given back.
            if (abandoned[i] != 0 || liveWorkers == 0) {
                const std::size_t j = abandoned[i] != 0 ? i : next.fetch_add(1);
                abandoned[i] = 0;
                guard.unlock();
                if (j < count)
                    checkOne(j, false);
                guard.lock();
                continue;
            }
            if (newFinished.wait_for(guard, std::chrono::milliseconds(100),
                                     [&] { return finished[i] != nullptr || abandoned[i] != 0 || liveWorkers == 0; }))
                continue;
            const int p = percent[i].load(std::memory_order_relaxed);
            if (p >= 0 && jobs.progress) {
                guard.unlock();
                jobs.progress(i, p);
                guard.lock();
            }
        }
        awaited = kNone;
        const std::unique_ptr<FileCheck> k = std::move(finished[i]);
        guard.unlock();
        if (!jobs.done(i, *k)) {
            stopWorkers();
            return;
        }
    }
}

} // namespace cli
