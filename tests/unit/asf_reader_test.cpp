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

// The GUID of an ASF object as it is stored: its first three fields
// little-endian.
std::vector<std::uint8_t> guid(std::uint32_t a, std::uint16_t b, std::uint16_t c, std::uint64_t d)
{
    std::vector<std::uint8_t> g;
    for (int i = 0; i < 4; ++i)
        g.push_back(std::uint8_t(a >> (8 * i)));
    for (int i = 0; i < 2; ++i)
        g.push_back(std::uint8_t(b >> (8 * i)));
    for (int i = 0; i < 2; ++i)
        g.push_back(std::uint8_t(c >> (8 * i)));
    for (int i = 7; i >= 0; --i)
        g.push_back(std::uint8_t(d >> (8 * i)));
    return g;
}

void putLe(std::vector<std::uint8_t>& b, std::uint64_t v, int bytes)
{
    // Bytes past the value's eight are zero.
    for (int i = 0; i < bytes; ++i)
        b.push_back(i < 8 ? std::uint8_t(v >> (8 * i)) : 0);
}

std::vector<std::uint8_t> object(const std::vector<std::uint8_t>& id, const std::vector<std::uint8_t>& body)
{
    std::vector<std::uint8_t> o = id;
    putLe(o, 24 + body.size(), 8);
    o.insert(o.end(), body.begin(), body.end());
    return o;
}

// A payload whose replicated data claims nearly four gigabytes lies: its
// packet gives no time, and the frame rate comes from the packets that
// hold together, on 32-bit builds too.
TEST(AsfReaderTest, APayloadWhoseReplicatedDataPassesThePacketGivesNoTime)
{
    constexpr std::size_t kPacket = 64;
    std::vector<std::uint8_t> fileProperties(80, 0);
    fileProperties[68] = fileProperties[72] = kPacket; // least and largest packet
    std::vector<std::uint8_t> stream = guid(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD00805F5C442Bull); // video
    stream.resize(40, 0);
    putLe(stream, 11 + 40, 4); // type-specific data
    putLe(stream, 0, 4);
    putLe(stream, 1, 2); // stream 1
    putLe(stream, 0, 4);
    putLe(stream, 0, 11);
    putLe(stream, 40, 4);
    putLe(stream, 320, 4);
    putLe(stream, 240, 4);
    putLe(stream, 0x0018'0001, 4);
    stream.insert(stream.end(), {'W', 'M', 'V', '2'});
    stream.resize(54 + 11 + 40, 0);
    const std::vector<std::uint8_t> objects[] = {
        object(guid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365ull), fileProperties),
        object(guid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365ull), stream),
    };
    std::vector<std::uint8_t> film = guid(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6Cull);
    putLe(film, 30 + objects[0].size() + objects[1].size(), 8);
    putLe(film, 2, 4);
    putLe(film, 0x0201, 2);
    for (const auto& o : objects)
        film.insert(film.end(), o.begin(), o.end());
    const std::vector<std::uint8_t> data = guid(0x75B22636, 0x668E, 0x11CF, 0xA6D900AA0062CE6Cull);
    film.insert(film.end(), data.begin(), data.end());
    putLe(film, 0, 8 + 16 + 8 + 2);
    // A packet a frame: 25 frames a second, and between them packets whose
    // replicated data runs past the packet's end.
    for (int k = 0; k < 16; ++k) {
        const bool lies = k % 2 == 1;
        std::vector<std::uint8_t> packet = {0x00, 0x1F}; // one payload; 4-byte offset and replicated length
        putLe(packet, 0, 6);                            // send time, duration
        packet.insert(packet.end(), {0x81, std::uint8_t(k)});
        putLe(packet, 0, 4); // offset into the media object
        putLe(packet, lies ? 0xFFFFFFF0u : 8u, 4);
        putLe(packet, 1000, 4);              // media object size
        putLe(packet, std::uint64_t(k) * 20, 4); // presentation time, ms
        packet.resize(kPacket, 0);
        film.insert(film.end(), packet.begin(), packet.end());
    }
    const auto f = readAsf(film);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->videoCodecId, "WMV2");
    EXPECT_NEAR(f->fps, 25.0, 0.001);
}

} // namespace
