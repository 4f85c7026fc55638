// The Ogg reader on the fixtures of ffmpeg and GStreamer and on pages
// damaged on purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "inspect/ogg_reader.h"
#include "stream_fixture.h"

namespace {

using streamfixture::fileBytes;
using streamfixture::headOf;
using streamfixture::tailOf;

constexpr std::size_t kHalfMiB = std::size_t(1) << 19;

TEST(OggReaderTest, FixturesOfBothMuxers)
{
    struct Case {
        const char* file;
        streamfixture::ExpectedFacts facts;
    };
    const Case cases[] = {
        {"ogv_theora_240p25_vorbis.ogv", "ogg/theora", 320, 240, 25, 1.96, 1, "vorbis"}, // ffmpeg gives the last frame its index
        {"gst_theora_144p15_vorbis.ogv", "ogg/theora", 176, 144, 15, 2.0, 1, "vorbis"},
        {"ogv_vp8_180p30.ogv", "ogg/vp8", 320, 180, 30, 2.0, 0, ""},
        {"vorbis.ogg", "", 0, 0, 0, 3.0, 1, "vorbis"},
        {"opus.opus", "", 0, 0, 0, 2.0065, 1, "opus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::uint8_t> film = fileBytes(c.file);
        ASSERT_TRUE(isOgg(film));
        const auto f = readOgg(headOf(film, kHalfMiB), tailOf(film, kHalfMiB));
        ASSERT_TRUE(f);
        streamfixture::expectFacts(*f, c.facts, 0.001, 0.01);
    }
}

TEST(OggReaderTest, DamagedPages)
{
    const std::vector<std::uint8_t> good = fileBytes("vorbis.ogg");
    const auto whole = readOgg(good, good);
    ASSERT_TRUE(whole);

    // A bad checksum on the last page: the page before it gives the length.
    std::vector<std::uint8_t> lastBad = good;
    lastBad[lastBad.size() - 1] ^= 0x55;
    const auto earlier = readOgg(lastBad, lastBad);
    ASSERT_TRUE(earlier);
    EXPECT_GT(earlier->seconds, 0);
    EXPECT_LT(earlier->seconds, whole->seconds);

    // A bad checksum on the first page: no stream is named.
    std::vector<std::uint8_t> firstBad = good;
    firstBad[30] ^= 0x55;
    EXPECT_FALSE(readOgg(firstBad, firstBad));

    // A segment table of 255 full segments on a page cut short.
    std::vector<std::uint8_t> huge = {'O', 'g', 'g', 'S', 0, 2};
    huge.resize(26, 0);
    huge.push_back(255);
    huge.resize(huge.size() + 255, 255);
    huge.insert(huge.end(), {1, 'v', 'o', 'r', 'b', 'i', 's'});
    EXPECT_FALSE(readOgg(huge, huge));
}

} // namespace
