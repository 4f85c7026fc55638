// The MPEG scan's helper threads over a medium that answers slowly: one
// whose reads wait until the test lets them go, and one that is slow
// throughout. The scan must hear Escape while it waits for a chunk, the
// helpers must stop after the read they are in, and on a slow medium they
// read one piece at a time, in file order, and still find what 512-byte
// reads find.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mpeg_reference.h"
#include "platform/base/file_stream.h"
#include "scan_runner.h"

namespace {

using mpegreference::Bytes;

// A header at 100 (720 x 576, 25 frames per second), then a picture every
// 300 bytes, to size bytes.
Bytes film(std::size_t size)
{
    Bytes b(100, 0xFF);
    const std::uint8_t header[12] = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x13, 0x12, 0x34, 0xE5, 0x80};
    b.insert(b.end(), header, header + 12);
    while (b.size() + 300 <= size) {
        b.resize(b.size() + 292, 0xFF);
        const std::uint8_t picture[8] = {0x00, 0x00, 0x01, 0x00, 0x0F, 0xFF, 0xF8, 0x00};
        b.insert(b.end(), picture, picture + 8);
    }
    b.resize(size, 0xFF);
    return b;
}

// What the medium saw: every read at a position in the order they began,
// the thread that made it, and when it began and ended on one count of
// events. A read is late when it began after lateAfter reads had come back.
struct Medium {
    struct Read {
        std::int64_t position;
        bool late;
        std::thread::id thread;
        int began;
        int ended = 0;
    };
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;        // reads wait until it is let go
    int underWay = 0;
    int waiting = 0;          // reads held right now
    int done = 0;
    int lateAfter = 1 << 30;
    int events = 0;
    std::vector<Read> reads;
    std::chrono::microseconds eachRead{0};

    void letGo()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            held = false;
        }
        changed.notify_all();
    }
};

class SlowFile final : public platform::FileSource {
public:
    SlowFile(const Bytes& data, std::shared_ptr<Medium> medium) : data_(data), medium_(std::move(medium)) {}

    std::size_t read(void* buffer, std::size_t count) override
    {
        const std::size_t n = copy(position_, buffer, count);
        position_ += static_cast<std::int64_t>(n);
        return n;
    }
    void seek(std::int64_t position) override { position_ = position; }
    std::int64_t position() override { return position_; }
    std::int64_t size() override { return static_cast<std::int64_t>(data_.size()); }
    bool readsAtPositions() const override { return true; }

    std::size_t readAt(std::int64_t position, void* buffer, std::size_t count) override
    {
        Medium& m = *medium_;
        std::size_t index = 0;
        {
            std::unique_lock<std::mutex> lock(m.mutex);
            index = m.reads.size();
            m.reads.push_back({position, m.done >= m.lateAfter, std::this_thread::get_id(), ++m.events});
            ++m.underWay;
            ++m.waiting;
            m.changed.notify_all();
            // Ten seconds at most, so a scan that never lets go still ends.
            m.changed.wait_for(lock, std::chrono::seconds(10), [&m] { return !m.held; });
            --m.waiting;
        }
        std::this_thread::sleep_for(m.eachRead);
        const std::size_t n = copy(position, buffer, count);
        const std::lock_guard<std::mutex> lock(m.mutex);
        --m.underWay;
        ++m.done;
        m.reads[index].ended = ++m.events;
        return n;
    }

private:
    std::size_t copy(std::int64_t position, void* buffer, std::size_t count) const
    {
        const auto at = static_cast<std::size_t>(std::min<std::int64_t>(position, static_cast<std::int64_t>(data_.size())));
        const std::size_t n = std::min(count, data_.size() - at);
        std::memcpy(buffer, data_.data() + at, n);
        return n;
    }

    const Bytes& data_;
    std::shared_ptr<Medium> medium_;
    std::int64_t position_ = 0;
};

class SlowMediumHelperTest : public ::testing::Test {
protected:
    SlowMediumHelperTest()
    {
        platform::setFileOpenerForTesting(
            [this](const std::string&) { return std::make_unique<SlowFile>(data_, medium_); });
    }
    ~SlowMediumHelperTest() override { platform::setFileOpenerForTesting({}); }

    Bytes data_;
    std::shared_ptr<Medium> medium_ = std::make_shared<Medium>();
};

// Every helper's first read hangs: the scan waits for its first chunk and
// must still process events. Escape then ends it; the reads take long, and
// the helpers begin none after the ones they were in, which have all come
// back when the scan ends.
TEST_F(SlowMediumHelperTest, EscapeIsHeardWhileAChunkIsAwaitedAndStopsTheHelpers)
{
    data_ = film(std::size_t(4) << 20);
    medium_->held = true;
    medium_->eachRead = std::chrono::milliseconds(20);
    const unsigned helpers = 3;
    RecordingScanHost host;
    host.settings = helperSettings(host.settings, helpers, std::size_t(1) << 20, 65536);
    host.settings.eventRoundsEvery = 0; // by the clock, as in the window
    bool escapedWhileHeld = false;
    std::size_t readsAtEscape = 0;
    host.eachRound = [&] {
        if (escapedWhileHeld)
            return;
        const std::lock_guard<std::mutex> lock(medium_->mutex);
        if (medium_->waiting == 0)
            return;
        escapedWhileHeld = true;
        readsAtEscape = medium_->reads.size();
        host.pressEscape();
        medium_->held = false;
        medium_->changed.notify_all();
    };
    const MpegScan s = runMpegScan(host, "slow.mpg");
    medium_->letGo();

    EXPECT_TRUE(escapedWhileHeld) << "no round of events while the helpers' reads were held";
    EXPECT_EQ(s.subItems[3], "Avbruten");
    EXPECT_EQ(s.info.Codec, "Okänd [Avbruten kontroll]");
    EXPECT_EQ(host.ends, 1);
    const std::lock_guard<std::mutex> lock(medium_->mutex);
    EXPECT_EQ(medium_->underWay, 0) << "a helper still reads after the scan ended";
    EXPECT_LE(readsAtEscape, helpers);
    // A helper whose read came back in the moment before the walk told
    // them to stop may have begun one more.
    EXPECT_LE(medium_->reads.size(), readsAtEscape + helpers) << "helpers read on after Escape";
}

// A medium whose every read counts as slow: once three reads have come
// back, the helpers read one piece at a time, in file order (a chunk reads
// the first bytes of the next too), and the scan finds what 512-byte reads
// find. The reads begun before that may still be under way beside the
// first ones in turn, so only those begun after a few more are held to it;
// and a helper that chose its read before the change may begin it later
// on a busy machine, so each helper's first late read is not.
TEST_F(SlowMediumHelperTest, OnASlowMediumHelpersReadInTurnAndInOrder)
{
    data_ = film(std::size_t(3) << 20);
    medium_->eachRead = std::chrono::microseconds(300);
    const unsigned helpers = 4;
    medium_->lateAfter = 3 + static_cast<int>(helpers);
    RecordingScanHost host;
    host.settings = helperSettings(host.settings, helpers, 256 << 10, 32 << 10);
    host.settings.slowBytesPerSecond = 1e15;
    const MpegScan s = runMpegScan(host, "slow.mpg");

    const mpegreference::Outcome e = mpegreference::reference(data_, true);
    EXPECT_EQ(s.info.Frames, e.info.Frames);
    EXPECT_EQ(s.info.Langd, e.info.Langd);
    EXPECT_EQ(s.info.Codec, e.info.Codec);
    const std::lock_guard<std::mutex> lock(medium_->mutex);
    std::vector<Medium::Read> late;
    std::vector<std::thread::id> seen;
    for (const Medium::Read& r : medium_->reads) {
        if (!r.late)
            continue;
        if (std::find(seen.begin(), seen.end(), r.thread) == seen.end())
            seen.push_back(r.thread);
        else
            late.push_back(r);
    }
    ASSERT_GT(late.size(), 20u);
    for (std::size_t k = 1; k < late.size(); ++k) {
        EXPECT_GT(late[k].began, late[k - 1].ended) << "late read " << k << " began while another was under way";
        EXPECT_GE(late[k].position, late[k - 1].position) << "late read " << k;
    }
}

} // namespace
