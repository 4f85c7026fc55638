// The sound of program streams: the fixtures of ffmpeg (MPEG-1, a DVD-style
// MPEG-2 and a video CD file, all with MP2), an elementary stream, and PES
// packets built byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "inspect/program_stream_audio.h"
#include "stream_fixture.h"

namespace {

// Each fixture must give exactly one stream, named mp2. The elementary stream at the end must give
// the empty result, which is not the same as a result that counts no streams.
TEST(ProgramStreamAudioTest, Fixtures)
{
    for (const char* name : {"mpeg1_320x240_2997.mpg", "mpeg2_720x576_25.mpg", "vcd_352x240_23976.dat"}) {
        SCOPED_TRACE(name);
        const auto audio = findProgramStreamAudio(streamfixture::fileBytes(name));
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->streams, 1);
        EXPECT_EQ(audio->codecId, "mp2");
    }
    EXPECT_FALSE(findProgramStreamAudio(streamfixture::fileBytes("mpeg1_352x288_25.m1v")));
}

// Puts the six-byte packet header before a body: start code prefix, stream id and the body's
// length as two bytes, high byte first. The length leaves out the header itself, so it is taken
// before the insert: a body of 5 bytes gives 0, 5. It holds at most 65535.
std::vector<std::uint8_t> pes(int id, std::vector<std::uint8_t> body)
{
    const std::uint8_t header[] = {0, 0, 1, std::uint8_t(id), std::uint8_t(body.size() >> 8), std::uint8_t(body.size())};
    body.insert(body.begin(), std::begin(header), std::end(header));
    return body;
}

TEST(ProgramStreamAudioTest, StreamsAndSubstreams)
{
    // Goes before the packets of every case, so that even the cases without audio are program
    // streams and give a result with 0 streams.
    const std::vector<std::uint8_t> packHeader = {0, 0, 1, 0xba, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xc3, 0xf8};
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint8_t>> packets;
        int streams;
        const char* codec;
    };
    // On private stream 1 the byte after the three header bytes tells substreams apart, so 0x80
    // and 0x88 count as two and the first names the codec. Two packets with id 0xc0 count once. In
    // the last case 0xc2 is counted although its length runs past the data, and with no frame to
    // read the codec stays "mpeg".
    const Case cases[] = {
        {"no audio", {pes(0xe0, {0x80, 0, 0, 0, 0, 1, 0xc0, 0, 0})}, 0, ""},
        // A video payload that holds an audio start code is walked over.
        {"video only, a start code in its payload", {pes(0xe0, {0x80, 0, 0, 0, 0, 1, 0xc0, 0, 8, 0, 0})}, 0, ""},
        {"AC-3 and DTS on private stream 1", {pes(0xbd, {0x80, 0, 0, 0x80, 1, 0}), pes(0xbd, {0x80, 0, 0, 0x88, 1, 0})}, 2, "ac3"},
        {"DVD LPCM", {pes(0xbd, {0x80, 0, 0, 0xa0, 1, 0})}, 1, "lpcm"},
        {"MPEG-1 Layer 3, twice on one stream", {pes(0xc0, {0x0f, 0xff, 0xfb, 0x90, 0}), pes(0xc0, {0x0f, 0})}, 1, "mp3"},
        {"a length past the end", {pes(0xc1, {0x80, 0, 0}), {0, 0, 1, 0xc2, 0xff, 0xff, 0x80}}, 2, "mpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> b = packHeader;
        for (const auto& p : c.packets)
            b.insert(b.end(), p.begin(), p.end());
        const auto audio = findProgramStreamAudio(b);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->streams, c.streams);
        EXPECT_EQ(audio->codecId, c.codec);
    }
}

} // namespace
