// The transport stream reader on the fixtures of two muxers and on packets
// built byte by byte to be hostile.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inspect/crc32_msb.h"
#include "inspect/ts_reader.h"
#include "stream_fixture.h"

namespace {

using streamfixture::fileBytes;
using streamfixture::headOf;
using streamfixture::tailOf;

// Most that a fixture gives at each end; finding the layout takes just the first 1024 bytes, which
// hold five whole packets of 188 or of 192 bytes.
constexpr std::size_t kMiB = std::size_t(1) << 20;

TEST(TsReaderTest, FixturesOfBothMuxers)
{
    // `packet` is the distance between sync bytes: 188 for plain .ts, 192 for the .m2ts fixtures,
    // whose packets have four bytes more.
    struct Case {
        const char* file;
        int packet;
        streamfixture::ExpectedFacts facts;
    };
    const Case cases[] = {
        {"ts_h264_1080p25_aac.ts", 188, "mpegts/0x1b", 1920, 1080, 25, 2.0, 1, "aac"},
        {"m2ts_h264_720p50_ac3.m2ts", 192, "mpegts/0x1b", 1280, 720, 50, 2.0, 1, "ac3"},
        {"ts_hevc_1080p2997.ts", 188, "mpegts/0x24", 1920, 1080, 29.97, 1.0, 0, ""},
        {"ts_mpeg2_576i25_mp2.ts", 188, "mpegts/0x02", 720, 576, 25, 2.0, 1, "mp2"},
        {"ts_mpeg2_wrap.ts", 188, "mpegts/0x02", 320, 240, 25, 2.0, 0, ""},
        {"gst_h264_576i25_mp2.ts", 188, "mpegts/0x1b", 720, 576, 25, 2.0, 1, "mp2"},
        {"gst_h264_360p23976.m2ts", 192, "mpegts/0x1b", 640, 360, 23.976, 2.0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::uint8_t> film = fileBytes(c.file);
        // Stops here when the fixture cannot be had, so that an absent file does not look like a
        // fault of the reader.
        ASSERT_FALSE(film.empty());
        const auto layout = findTsLayout(headOf(film, 1024));
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->packetSize, c.packet);
        const auto ts = readTransportStream(headOf(film, kMiB), tailOf(film, kMiB));
        ASSERT_TRUE(ts);
        streamfixture::expectFacts(ts->facts, c.facts, 0.01, 0.05);
    }
}

// Packets built byte by byte: a PAT, a PMT and PES headers with times.
class Packets {
public:
    // One 188-byte packet; `adaptation` bytes of adaptation field (with its
    // length byte) go before the payload, which is cut or stuffed to fit.
    void packet(int pid, bool unitStart, std::vector<std::uint8_t> payload, int adaptation = 0)
    {
        // The top five PID bits share their byte with the unit start flag: PID 0x101 with the flag
        // gives 0x41 0x01. In the fourth byte 0x30 announces an adaptation field and a payload,
        // 0x10 a payload alone.
        std::vector<std::uint8_t> p = {0x47, std::uint8_t((unitStart ? 0x40 : 0) | pid >> 8), std::uint8_t(pid),
                                       std::uint8_t((adaptation ? 0x30 : 0x10) | (counter_++ & 15))};
        // The length byte does not count itself, and it may claim more than is written: 184 gives
        // length 183 and fills the packet exactly (4 + 1 + 183 = 188), while 256 gives length 255
        // with the filling still held to 183 bytes.
        if (adaptation) {
            p.push_back(std::uint8_t(adaptation - 1));
            p.resize(p.size() + std::size_t(std::min(adaptation - 1, 183)), 0xff);
        }
        // What does not fit is dropped without a word, so a longer payload has to be split by the
        // caller, at 184 bytes when there is no adaptation field.
        for (std::uint8_t b : payload)
            if (p.size() < 188)
                p.push_back(b);
        p.resize(188, 0xff);
        bytes.insert(bytes.end(), p.begin(), p.begin() + 188);
    }
    // A section (table id, extension, body) with its CRC, as a payload
    // with its pointer field.
    static std::vector<std::uint8_t> section(int table, int extension, std::vector<std::uint8_t> body)
    {
        // The length counts what follows its own field: five bytes of extension, version and
        // section numbers, the body, and four of CRC. A PAT body of 4 bytes gives 13, the PMT body
        // of 9 gives 18.
        const std::size_t length = 5 + body.size() + 4;
        std::vector<std::uint8_t> s = {std::uint8_t(table), std::uint8_t(0xb0 | length >> 8), std::uint8_t(length),
                                       std::uint8_t(extension >> 8), std::uint8_t(extension), 0xc1, 0, 0};
        s.insert(s.end(), body.begin(), body.end());
        // The CRC covers the table id up to the end of the body and is stored high byte first. It
        // is taken before the pointer field goes in front, since that byte is no part of the
        // section.
        const std::uint32_t crc = crc32Msb(s.data(), s.size(), 0xffffffffu);
        for (int k = 3; k >= 0; --k)
            s.push_back(std::uint8_t(crc >> (8 * k)));
        s.insert(s.begin(), 0); // pointer field
        return s;
    }
    static std::vector<std::uint8_t> pat(int pmtPid)
    {
        // Program 1 with its PMT on `pmtPid`. The three bits above the 13-bit PID are reserved and
        // set, so 0x100 becomes 0xe1 0x00.
        return section(0, 1, {0, 1, std::uint8_t(0xe0 | pmtPid >> 8), std::uint8_t(pmtPid)});
    }
    // A PMT of one stream of `type` on `pid`.
    static std::vector<std::uint8_t> pmt(int type, int pid)
    {
        // The clock PID is fixed at 0x100, and both descriptor lengths are zero, so nothing but
        // `type` says what the stream is.
        return section(2, 1, {0xe1, 0x00, 0xf0, 0x00, std::uint8_t(type), std::uint8_t(0xe0 | pid >> 8),
                              std::uint8_t(pid), 0xf0, 0x00});
    }
    // A PES header with a presentation time of `pts` ticks.
    static std::vector<std::uint8_t> pes(std::int64_t pts, int id = 0xe0, std::vector<std::uint8_t> payload = {})
    {
        // The 33 bits of the time are spread over five bytes as 3, 8, 7, 8 and 7 bits, with a
        // marker bit set last in the first, third and fifth. 90000 becomes 21 00 05 bf 21. The
        // second 0x80 says that a presentation time alone follows, and the 5 is its length.
        std::vector<std::uint8_t> p = {0, 0, 1, std::uint8_t(id), 0, 0, 0x80, 0x80, 5,
                                       std::uint8_t(0x21 | (pts >> 29 & 0x0e)), std::uint8_t(pts >> 22),
                                       std::uint8_t(0x01 | (pts >> 14 & 0xfe)), std::uint8_t(pts >> 7),
                                       std::uint8_t(0x01 | (pts << 1 & 0xfe))};
        p.insert(p.end(), payload.begin(), payload.end());
        return p;
    }
    std::vector<std::uint8_t> bytes;

private:
    int counter_ = 0;
};

// The same bytes serve as head and tail, as for a film shorter than either, so each packet is
// handed over twice. Streams and times must still come out once.
std::optional<TsFacts> readAll(const std::vector<std::uint8_t>& b)
{
    return readTransportStream(std::span(b), std::span(b));
}

TEST(TsReaderTest, TimesFromHeadAndTailThatJumpAndWrap)
{
    struct Case {
        const char* what;
        std::vector<std::int64_t> times;
        double seconds;
    };
    const std::int64_t wrap = std::int64_t(1) << 33;
    // The expected length is the span from the lowest to the highest time at 90000 ticks a second:
    // with the B-frame (270000 - 45000) / 90000 = 2.5. Across the wrap 0 counts as 2^33, which
    // gives 180000 ticks. In the last case the time an hour back is left out, and 450000 - 90000
    // gives 4.0.
    const Case cases[] = {
        {"in order", {90000, 180000, 270000}, 2.0},
        {"a B-frame before the first", {90000, 45000, 270000}, 2.5},
        {"past the 33-bit wrap", {wrap - 90000, 0, 90000}, 2.0},
        {"a jump back by an hour", {90000, 450000, 180000, wrap - 3600 * 90000}, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Packets t;
        t.packet(0, true, Packets::pat(0x100));
        t.packet(0x100, true, Packets::pmt(0x04, 0x101)); // MPEG audio: no frame to add
        for (std::int64_t pts : c.times)
            t.packet(0x101, true, Packets::pes(pts));
        const auto ts = readAll(t.bytes);
        ASSERT_TRUE(ts);
        // The PES headers carry the default id 0xe0, that of a video stream, yet type 0x04 in the
        // PMT makes the stream audio.
        EXPECT_EQ(ts->facts.videoCodecId, "");
        EXPECT_EQ(ts->facts.audioCodec, "mpeg");
        EXPECT_NEAR(ts->facts.seconds, c.seconds, 1e-6);
    }
}

TEST(TsReaderTest, HostilePacketsGiveNothingOrWhatIsThere)
{
    // No PAT at all.
    Packets none;
    for (int i = 0; i < 10; ++i)
        none.packet(0x100, true, Packets::pmt(0x1b, 0x101));
    EXPECT_FALSE(readAll(none.bytes));

    // A PMT whose only stream lies on the PMT's own PID.
    Packets self;
    self.packet(0, true, Packets::pat(0x100));
    self.packet(0x100, true, Packets::pmt(0x1b, 0x100));
    self.packet(0x100, true, Packets::pes(900));
    EXPECT_FALSE(readAll(self.bytes));

    // A PMT split over two packets is read; one cut off after its first is not.
    std::vector<std::uint8_t> pmt = Packets::pmt(0x1b, 0x101);
    // The section is 21 bytes after its pointer field. With 170 bytes of stuffing it starts at
    // index 171, so the first packet's 184 payload bytes hold 13 of them and the second packet the
    // last 8.
    pmt.insert(pmt.begin() + 1, 170, 0xff); // stuffing before the section
    pmt[0] = 170;
    Packets split;
    split.packet(0, true, Packets::pat(0x100));
    split.packet(0x100, true, {pmt.begin(), pmt.begin() + 184});
    // Copied before the second half is added, so `cut` ends in the middle of the section.
    Packets cut = split;
    split.packet(0x100, false, {pmt.begin() + 184, pmt.end()});
    split.packet(0x101, true, Packets::pes(900));
    const auto whole = readAll(split.bytes);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->facts.videoCodecId, "mpegts/0x1b");
    EXPECT_FALSE(readAll(cut.bytes));

    // A section whose CRC is wrong is not taken.
    Packets bad;
    std::vector<std::uint8_t> pat = Packets::pat(0x100);
    // Flips one bit of the CRC itself; the table's contents stay right, so nothing but the check
    // can refuse it.
    pat[pat.size() - 1] ^= 1;
    bad.packet(0, true, pat);
    bad.packet(0x100, true, Packets::pmt(0x1b, 0x101));
    EXPECT_FALSE(readAll(bad.bytes));

    // Adaptation fields that claim the whole packet (and more) hide the PES.
    Packets stuffed;
    stuffed.packet(0, true, Packets::pat(0x100));
    stuffed.packet(0x100, true, Packets::pmt(0x03, 0x101));
    stuffed.packet(0x101, true, Packets::pes(90000));
    // No payload byte finds room behind these two adaptation fields, so 90000 is the one time in
    // the stream and the span is 0. The second field's length also points past the end of its
    // packet.
    stuffed.packet(0x101, true, Packets::pes(9000000), 184);
    stuffed.packet(0x101, true, Packets::pes(9000000), 256);
    const auto ts = readAll(stuffed.bytes);
    ASSERT_TRUE(ts);
    EXPECT_EQ(ts->facts.seconds, 0.0);
}

TEST(TsReaderTest, APrivateStreamThatNoDescriptorNamesIsNamedByItsFirstFrame)
{
    struct Case {
        int id;
        std::vector<std::uint8_t> frame;
        const char* codec;
    };
    // The frames starting 0b 77 differ in the top five bits of byte 5: 0x40 >> 3 is 8 for AC-3,
    // 0x80 >> 3 is 16 for E-AC-3. The last case repeats the AAC bytes under a video id, where they
    // must not count as audio.
    const Case cases[] = {
        {0xc0, {0xff, 0xf1, 0x50, 0x80, 0x02, 0x1f, 0xfc}, "aac"},
        {0xc0, {0xff, 0xfd, 0x90, 0x44, 0, 0, 0}, "mp2"},
        {0xbd, {0x0b, 0x77, 0, 0, 0x10, 0x40, 0}, "ac3"},
        {0xbd, {0x0b, 0x77, 0, 0, 0x10, 0x80, 0}, "eac3"},
        {0xbd, {0x7f, 0xfe, 0x80, 0x01, 0, 0, 0}, "dts"},
        {0xbd, {0x12, 0x34, 0x56, 0x78, 0, 0, 0}, ""}, // nothing known: no audio
        {0xe0, {0xff, 0xf1, 0x50, 0x80, 0x02, 0x1f, 0xfc}, ""}, // a video stream id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        Packets t;
        t.packet(0, true, Packets::pat(0x100));
        t.packet(0x100, true, Packets::pmt(0x06, 0x101));
        t.packet(0x101, true, Packets::pes(90000, c.id, c.frame));
        const auto ts = readAll(t.bytes);
        // An empty codec name means no result at all: the stream is the sole one, and it gives
        // neither video nor audio.
        ASSERT_EQ(ts.has_value(), *c.codec != 0);
        if (ts) {
            EXPECT_EQ(ts->facts.audioCodec, c.codec);
            EXPECT_EQ(ts->facts.audioStreams, 1);
        }
    }
}

TEST(TsReaderTest, LayoutNeedsTheSyncByteAtItsPeriod)
{
    std::vector<std::uint8_t> b(192 * 8, 0);
    // Eight packets, each with its sync byte after four leading bytes.
    for (std::size_t i = 4; i < b.size(); i += 192)
        b[i] = 0x47;
    const auto m2ts = findTsLayout(b);
    ASSERT_TRUE(m2ts);
    EXPECT_EQ(m2ts->packetSize, 192);
    EXPECT_EQ(m2ts->syncOffset, 4);
    // Takes the sync byte from the sixth packet; the seven that remain do not make a layout.
    b[4 + 192 * 5] = 0;
    EXPECT_FALSE(findTsLayout(b));
    // 'G' is 0x47, the sync byte, so a GIF starts like a packet; one match must not be enough.
    const std::uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_FALSE(findTsLayout(gif));
}

} // namespace
