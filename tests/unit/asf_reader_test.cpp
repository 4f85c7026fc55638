// The ASF reader on the fixtures of ffmpeg and GStreamer and on header
// objects whose sizes lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "inspect/asf_reader.h"
#include "stream_fixture.h"

namespace {

using streamfixture::fileBytes;
using streamfixture::headOf;

constexpr std::size_t kMiB = std::size_t(1) << 20;

TEST(AsfReaderTest, FixturesOfBothMuxers)
{
    struct Case {
        const char* file;
        const char* fourcc;
        int width, height;
        double fps;
        double seconds;
        int audio;
        int audioTag;
    };
    const Case cases[] = {
        {"wmv2_wma_240p25.wmv", "WMV2", 320, 240, 25, 2.043, 1, 0x161},
        {"wmv1_240p30.wmv", "WMV1", 320, 240, 30, 2.0, 0, -1},
        {"wmav2.wma", "", 0, 0, 0, 2.006, 1, 0x161},
        {"gst_wmv2_144p15_wma.asf", "WMV2", 176, 144, 15, 2.0, 1, 0x161},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::uint8_t> film = fileBytes(c.file);
        ASSERT_TRUE(isAsf(film));
        const auto f = readAsf(headOf(film, kMiB));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->videoCodecId, c.fourcc);
        EXPECT_EQ(f->audioTag, c.audioTag);
        EXPECT_EQ(f->width, c.width);
        EXPECT_EQ(f->height, c.height);
        EXPECT_NEAR(f->fps, c.fps, 0.001);
        EXPECT_NEAR(f->seconds, c.seconds, 0.01);
        EXPECT_EQ(f->audioStreams, c.audio);
            }
}

void putLe64(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

TEST(AsfReaderTest, SizesThatLie)
{
    // The ffmpeg WMV's header: File Properties at 30 (104 bytes), then the
    // header extension (156), a codec list (100) and the two streams.
    const std::vector<std::uint8_t> good = fileBytes("wmv2_wma_240p25.wmv");
    const std::size_t firstStream = 30 + 104 + 156 + 100;

    std::vector<std::uint8_t> zero = good;
    putLe64(zero, 30 + 16, 0); // File Properties of size 0
    EXPECT_FALSE(readAsf(zero));

    std::vector<std::uint8_t> huge = good;
    putLe64(huge, 16, ~std::uint64_t(0) >> 1); // header larger than the file
    const auto all = readAsf(huge);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->videoCodecId, "WMV2");
    EXPECT_EQ(all->audioStreams, 1);

    std::vector<std::uint8_t> pastEnd = good;
    putLe64(pastEnd, firstStream + 16, std::uint64_t(1) << 40); // the video stream past the end
    const auto partial = readAsf(pastEnd);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->videoCodecId, "WMV2");
    EXPECT_EQ(partial->audioStreams, 0);

    for (std::size_t cut : {std::size_t(16), std::size_t(40), firstStream + 30, firstStream + 80}) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> head(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        const auto f = readAsf(head);
        if (f) {
            EXPECT_EQ(f->width, 0);
        }
    }
}

} // namespace
