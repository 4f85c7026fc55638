#include "cli/parallel_check.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "inspect/file_check.h"

namespace cli {
namespace {

// The host of one file's check on a worker thread: messages are kept for
// the file's turn, the scan's progress is left where the waiting thread can
// read it.
class TradVard : public CheckHost {
public:
    TradVard(Kontroll& kontroll, bool helaFilen, std::atomic<int>& procent)
        : kontroll_(kontroll), helaFilen_(helaFilen), procent_(procent)
    {
    }

    void showMessage(const std::string& text, const std::string& caption) override
    {
        kontroll_.meddelanden.emplace_back(text, caption);
    }
    bool countWholeFile() const override { return helaFilen_; }
    void scanSizeKnown(std::int64_t size) override { storlek_ = size; }
    void scanPosition(std::int64_t position) override
    {
        if (storlek_ > 0)
            procent_.store(static_cast<int>(std::min<std::int64_t>(100, position * 100 / storlek_)),
                           std::memory_order_relaxed);
    }

private:
    Kontroll& kontroll_;
    bool helaFilen_;
    std::atomic<int>& procent_;
    std::int64_t storlek_ = 0;
};

} // namespace

void kollaParallellt(const std::vector<std::string>& filer, const CodecLookup& codecs, const ParallellaJobb& jobb)
{
    const std::size_t antal = filer.size();
    // A finished file waits here for its turn; pointers, so that a long batch
    // holds only what is finished and not yet written.
    std::vector<std::unique_ptr<Kontroll>> klara(antal);
    // -1 until a scan tells how far it is.
    const auto procent = std::make_unique<std::atomic<int>[]>(antal);
    for (std::size_t i = 0; i < antal; ++i)
        procent[i].store(-1, std::memory_order_relaxed);
    std::mutex las;
    std::condition_variable nyKlar;
    std::atomic<std::size_t> nasta{0};

    const auto arbeta = [&] {
        for (std::size_t i; (i = nasta.fetch_add(1)) < antal;) {
            auto k = std::make_unique<Kontroll>();
            TradVard vard(*k, jobb.helaFilen, procent[i]);
            try {
                checkFile(filer[i], k->rad, k->info, codecs, vard);
            } catch (const std::exception& e) {
                k->fel = e.what();
            }
            {
                const std::lock_guard<std::mutex> lasning(las);
                klara[i] = std::move(k);
            }
            nyKlar.notify_all();
        }
    };

    std::vector<std::jthread> tradar;
    const std::size_t antalTradar = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, jobb.tradar)), antal);
    for (std::size_t t = 0; t < antalTradar; ++t)
        tradar.emplace_back(arbeta);

    for (std::size_t i = 0; i < antal; ++i) {
        std::unique_lock<std::mutex> lasning(las);
        while (!nyKlar.wait_for(lasning, std::chrono::milliseconds(100), [&] { return klara[i] != nullptr; })) {
            const int p = procent[i].load(std::memory_order_relaxed);
            if (p >= 0 && jobb.forlopp) {
                lasning.unlock();
                jobb.forlopp(i, p);
                lasning.lock();
            }
        }
        const std::unique_ptr<Kontroll> k = std::move(klara[i]);
        lasning.unlock();
        jobb.klar(i, *k);
    }
}

} // namespace cli
