// The FLV reader on the fixtures of ffmpeg and GStreamer (with and without
// onMetaData) and on tags whose sizes lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "inspect/flv_reader.h"
#include "stream_fixture.h"

namespace {

using streamfixture::fileBytes;
using streamfixture::headOf;
using streamfixture::tailOf;

constexpr std::size_t kHalfMiB = std::size_t(1) << 19;

TEST(FlvReaderTest, FixturesOfBothMuxers)
{
    struct Case {
        const char* file;
        streamfixture::ExpectedFacts facts;
    };
    const Case cases[] = {
        {"flv_sorenson_240p25_mp3.flv", "flv/2", 320, 240, 25, 2.05, 1, "mp3"},
        {"flv_h264_360p30_aac.flv", "flv/7", 640, 360, 30, 2.021, 1, "aac"},
        {"flv_h264_360p25_nometa.flv", "flv/7", 640, 360, 25, 2.0, 0, ""}, // last tag 1.96 s, one frame more
        {"gst_h264_180p20_mp3.flv", "flv/7", 320, 180, 20, 2.09, 1, "mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::uint8_t> film = fileBytes(c.file);
        ASSERT_TRUE(isFlv(film));
        const auto f = readFlv(headOf(film, kHalfMiB), tailOf(film, kHalfMiB));
        ASSERT_TRUE(f);
        streamfixture::expectFacts(*f, c.facts, 0.001, 0.01);
    }
}

std::vector<std::uint8_t> flvWith(int type, std::vector<std::uint8_t> data)
{
    std::vector<std::uint8_t> b = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
    const std::size_t size = data.size();
    b.insert(b.end(), {std::uint8_t(type), std::uint8_t(size >> 16), std::uint8_t(size >> 8), std::uint8_t(size),
                       0, 0, 0, 0, 0, 0, 0});
    b.insert(b.end(), data.begin(), data.end());
    const std::size_t tag = size + 11;
    b.insert(b.end(), {std::uint8_t(tag >> 24), std::uint8_t(tag >> 16), std::uint8_t(tag >> 8), std::uint8_t(tag)});
    return b;
}

TEST(FlvReaderTest, SizesThatLie)
{
    const std::vector<std::uint8_t> good = fileBytes("flv_h264_360p25_nometa.flv");

    // The last previous-tag size points nowhere: no length, the rest stays.
    std::vector<std::uint8_t> lastLies = good;
    for (std::size_t i = lastLies.size() - 4; i < lastLies.size(); ++i)
        lastLies[i] = 0xff;
    const auto noLength = readFlv(lastLies, lastLies);
    ASSERT_TRUE(noLength);
    EXPECT_LT(noLength->seconds, 0);
    EXPECT_EQ(noLength->width, 640);

    // The first tag claims the whole 16 MB its size can give.
    std::vector<std::uint8_t> firstLies = good;
    firstLies[13 + 1] = firstLies[13 + 2] = firstLies[13 + 3] = 0xff;
    const auto partial = readFlv(firstLies, firstLies);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->videoCodecId, "flv/7");

    // onMetaData nested deeper than any muxer writes, and cut short.
    std::vector<std::uint8_t> amf = {2, 0, 10, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a'};
    for (int i = 0; i < 100000; ++i)
        amf.insert(amf.end(), {3, 0, 1, 'a'});
    EXPECT_FALSE(readFlv(flvWith(18, amf), {}));
    const std::vector<std::uint8_t> cut = {2, 0, 10, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a', 8, 0, 0, 0, 1,
                                           0, 5, 'w', 'i', 'd', 't', 'h', 0, 0x40, 0x84};
    EXPECT_FALSE(readFlv(flvWith(18, cut), {}));
    // A long string of nearly four gigabytes, which wraps a 32-bit sum.
    const std::vector<std::uint8_t> longString = {2, 0, 10, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a',
                                                  12, 0xff, 0xff, 0xff, 0xff, 'x'};
    EXPECT_FALSE(readFlv(flvWith(18, longString), {}));

    // A tag header and nothing more.
    const std::vector<std::uint8_t> bare = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0, 9, 0, 0};
    EXPECT_FALSE(readFlv(bare, bare));
}

} // namespace
