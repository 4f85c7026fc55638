// The transport stream, Windows Media, Flash and Ogg films of two muxers
// give their rows through the file check; without the readers they get
// the rows of the signature tests and the MPEG scan; a program stream's
// sound column is filled while the readers are on; films of two hours are
// read within the allowance; cut films get a sane row.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "film_check.h"
#include "inspect/stream_containers.h"

namespace fs = std::filesystem;

namespace {

using filmcheck::check;
using filmcheck::Checked;
using filmcheck::fixture;

const filmcheck::FixtureRow kRows[] = {
    {"ts_h264_1080p25_aac.ts", {"H.264 / MPEG-4 AVC", "1920 X 1080", "00:00:02", "25.000", "Ja"}, "MPEG-TS", "AAC", 50},
    {"m2ts_h264_720p50_ac3.m2ts", {"H.264 / MPEG-4 AVC", "1280 X 720", "00:00:02", "50.000", "Ja"}, "M2TS", "AC3-Digital", 100},
    {"ts_hevc_1080p2997.ts", {"H.265 / HEVC", "1920 X 1080", "00:00:01", "29.970", "Nej"}, "MPEG-TS", "", 30},
    // MPEG-2 in a transport stream is named as the MPEG scan names it; its
    // length is read, so it has no "*".
    {"ts_mpeg2_576i25_mp2.ts", {"MPEG Video", "720 X 576", "00:00:02", "25.000", "Ja"}, "MPEG-TS", "MPEG Layer 2", 50},
    {"ts_mpeg2_wrap.ts", {"MPEG Video", "320 X 240", "00:00:02", "25.000", "Nej"}, "MPEG-TS", "", 50},
    {"gst_h264_576i25_mp2.ts", {"H.264 / MPEG-4 AVC", "720 X 576", "00:00:02", "25.000", "Ja"}, "MPEG-TS", "MPEG Layer 2", 50},
    {"gst_h264_360p23976.m2ts", {"H.264 / MPEG-4 AVC", "640 X 360", "00:00:02", "23.976", "Nej"}, "M2TS", "", 48},
    {"wmv2_wma_240p25.wmv", {"Windows Media Video 8", "320 X 240", "00:00:02", "25.000", "Ja"}, "ASF", "DivX;-) Audio", 51},
    {"wmv1_240p30.wmv", {"Windows Media Video 7", "320 X 240", "00:00:02", "30.000", "Nej"}, "ASF", "", 60},
    {"wmav2.wma", {"WMA-ljud", "", "00:00:02", "", "Ja"}, "ASF", "DivX;-) Audio", 0},
    {"gst_wmv2_144p15_wma.asf", {"Windows Media Video 8", "176 X 144", "00:00:02", "15.000", "Ja"}, "ASF", "DivX;-) Audio", 30},
    {"flv_sorenson_240p25_mp3.flv", {"Sorenson Spark (Flash Video H.263)", "320 X 240", "00:00:02", "25.000", "Ja"}, "FLV", "MPEG Layer 3", 51},
    {"flv_h264_360p30_aac.flv", {"H.264 / MPEG-4 AVC", "640 X 360", "00:00:02", "30.000", "Ja"}, "FLV", "AAC", 61},
    {"flv_h264_360p25_nometa.flv", {"H.264 / MPEG-4 AVC", "640 X 360", "00:00:02", "25.000", "Nej"}, "FLV", "", 50},
    {"gst_h264_180p20_mp3.flv", {"H.264 / MPEG-4 AVC", "320 X 180", "00:00:02", "20.000", "Ja"}, "FLV", "MPEG Layer 3", 42},
    {"ogv_theora_240p25_vorbis.ogv", {"Xiph.Org Theora", "320 X 240", "00:00:01", "25.000", "Ja"}, "Ogg", "Vorbis", 49},
    {"gst_theora_144p15_vorbis.ogv", {"Xiph.Org Theora", "176 X 144", "00:00:02", "15.000", "Ja"}, "Ogg", "Vorbis", 30},
    {"ogv_vp8_180p30.ogv", {"On2 VP8", "320 X 180", "00:00:02", "30.000", "Nej"}, "Ogg", "", 60},
    {"vorbis.ogg", {"Vorbis-ljud", "", "00:00:03", "", "Ja"}, "Ogg", "Vorbis", 0},
    {"opus.opus", {"Opus-ljud", "", "00:00:02", "", "Ja"}, "Ogg", "Opus", 0},
};

TEST(StreamRowsTest, FixturesGiveTheirRows)
{
    for (const filmcheck::FixtureRow& e : kRows)
        filmcheck::expectFixtureRow(e);
}

TEST(StreamRowsTest, WithoutTheReadersTheRowsAreTheSignatureTestsAndTheScan)
{
    for (const filmcheck::FixtureRow& e : kRows) {
        SCOPED_TRACE(e.file);
        const Checked c = check(fixture(e.file), false);
        EXPECT_TRUE(c.info.container.container.empty());
        EXPECT_EQ(c.row.subItems[5], "");
        // The scan finds the MPEG-2 sequence headers among the packets and
        // estimates the length from the pictures it counts.
        if (std::string(e.file).starts_with("ts_mpeg2")) {
            EXPECT_EQ(c.row.subItems[1], "MPEG Video");
            EXPECT_TRUE(c.row.subItems[3].empty() || c.row.subItems[3].starts_with("*"));
        } else {
            EXPECT_EQ(c.row.subItems[1], "Okänd");
            for (int k = 2; k < 5; ++k)
                EXPECT_EQ(c.row.subItems[std::size_t(k)], "") << k;
        }
    }
}

TEST(StreamRowsTest, AProgramStreamSaysItsSoundWhileTheReadersAreOn)
{
    struct Case {
        const char* file;
        const char* on;
        const char* audio;
    };
    const Case cases[] = {
        {"mpeg1_320x240_2997.mpg", "Ja", "MPEG Layer 2"},
        {"mpeg2_720x576_25.mpg", "Ja", "MPEG Layer 2"},
        {"vcd_352x240_23976.dat", "Ja", "MPEG Layer 2"},
        {"mpeg1_352x288_25.m1v", "", ""}, // an elementary stream stays as it is
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const Checked on = check(fixture(k.file));
        const Checked off = check(fixture(k.file), false);
        EXPECT_EQ(on.row.subItems[5], k.on);
        EXPECT_EQ(on.info.LjudNamn, k.audio);
        EXPECT_EQ(off.row.subItems[5], "");
        // Every other column is the scan's.
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(on.row.subItems[std::size_t(i)], off.row.subItems[std::size_t(i)]) << i;
    }
}

TEST(StreamRowsTest, AFilmNamedAsAnAviOrMpegFileIsToldOfUnlessItIsMpeg)
{
    testsupport::TempDir dir;
    struct Case {
        const char* source;
        const char* name;
        const char* caption;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"ts_h264_1080p25_aac.ts", "film.avi", "Info", "Detta verkar som om \"@\" egentligen är en MPEG-TS-fil!"},
        {"wmv2_wma_240p25.wmv", "film.mpg", "Formatfel", "Det verkar som om \"@\" egentligen är en ASF-fil!\r\nBara så att du vet!"},
        {"flv_h264_360p30_aac.flv", "film.avi", "Info", "Detta verkar som om \"@\" egentligen är en FLV-fil!"},
        // A broadcast recording is often named .mpg: it is MPEG.
        {"ts_mpeg2_576i25_mp2.ts", "film.mpg", "", ""},
        {"m2ts_h264_720p50_ac3.m2ts", "00001.mts", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string path = testsupport::utf8(dir.path() / k.name);
        fs::copy_file(fixture(k.source), path, fs::copy_options::overwrite_existing);
        const Checked c = check(path);
        EXPECT_FALSE(c.info.container.container.empty());
        filmcheck::expectToldOnce(c, path, k.caption, k.text);
    }
}

TEST(StreamRowsTest, CutFilmsGetASaneRow)
{
    testsupport::TempDir dir;
    for (const filmcheck::FixtureRow& e : kRows)
        filmcheck::expectCutsGetASaneRow(dir, e.file, 6);
}

// The transport stream's presentation and decoding times moved on by
// `ticks` (of 90 kHz), as two hours later in the same film.
std::string laterBy(std::string ts, std::int64_t ticks)
{
    auto shift = [&](std::size_t at) {
        auto* p = reinterpret_cast<std::uint8_t*>(ts.data() + at);
        std::int64_t t = std::int64_t(p[0] >> 1 & 7) << 30 | std::int64_t(p[1]) << 22 | std::int64_t(p[2] >> 1) << 15 |
                         std::int64_t(p[3]) << 7 | p[4] >> 1;
        t = (t + ticks) & ((std::int64_t(1) << 33) - 1);
        p[0] = std::uint8_t((p[0] & 0xf1) | (t >> 29 & 0x0e));
        p[1] = std::uint8_t(t >> 22);
        p[2] = std::uint8_t(0x01 | (t >> 14 & 0xfe));
        p[3] = std::uint8_t(t >> 7);
        p[4] = std::uint8_t(0x01 | (t << 1 & 0xfe));
    };
    for (std::size_t p = 0; p + 188 <= ts.size(); p += 188) {
        const auto* t = reinterpret_cast<const std::uint8_t*>(ts.data() + p);
        if (t[0] != 0x47 || !(t[1] & 0x40))
            continue;
        std::size_t at = p + 4 + ((t[3] & 0x20) ? 1 + std::size_t(t[4]) : 0);
        const auto* e = reinterpret_cast<const std::uint8_t*>(ts.data() + at);
        if (at + 19 > p + 188 || e[0] || e[1] || e[2] != 1 || (e[6] & 0xc0) != 0x80)
            continue;
        if (e[7] & 0x80)
            shift(at + 9);
        if ((e[7] & 0xc0) == 0xc0)
            shift(at + 14);
    }
    return ts;
}

TEST(StreamRowsTest, FilmsOfTwoHoursAreReadByTheirHeadAndTail)
{
    constexpr std::int64_t kTwoHours = 7200;
    const std::string ts = testsupport::readFile(fixture("ts_h264_1080p25_aac.ts"));
    const std::string nullPacket = std::string("\x47\x1f\xff\x10", 4) + std::string(184, '\xff');
    struct Case {
        const char* what;
        bool (*reader)(BoundedReader&, ContainerFacts&);
        std::string head, filler, tail;
        std::int64_t allowance;
        double seconds;
    };
    const std::string wmv = testsupport::readFile(fixture("wmv2_wma_240p25.wmv"));
    const std::string flv = testsupport::readFile(fixture("flv_h264_360p30_aac.flv"));
    const std::string ogv = testsupport::readFile(fixture("ogv_theora_240p25_vorbis.ogv"));
    // Stuffing before the tables: the first small head holds none of them,
    // so the reader reads on up to its megabyte.
    std::string lateTables;
    for (int i = 0; i < 1600; ++i)
        lateTables += nullPacket;
    lateTables += ts;
    const Case cases[] = {
        {"transport stream", readTransportStreamFilm, ts, nullPacket, laterBy(ts, kTwoHours * 90000),
         kTransportStreamAllowance, kTwoHours + 2.0},
        {"transport stream, tables late", readTransportStreamFilm, lateTables, nullPacket,
         laterBy(ts, kTwoHours * 90000), kTransportStreamAllowance, kTwoHours + 2.0},
        // Short enough that the grown head and tail meet: the whole film.
        {"transport stream, tables late, 0.3 MB", readTransportStreamFilm, lateTables, nullPacket, "",
         kTransportStreamAllowance, 2.0},
        // The others keep their headers' lengths; what matters is how much is read.
        {"ASF", readAsfFilm, wmv, std::string(1, '\0'), "", kContainerReadAllowance, 2.0},
        {"FLV", readFlvFilm, flv, std::string(1, '\0'), flv.substr(flv.size() - 200), kContainerReadAllowance, 2.0},
        {"Ogg", readOggFilm, ogv, std::string(1, '\0'), ogv, kContainerReadAllowance, 1.96},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::int64_t size = k.tail.empty() && k.reader == readTransportStreamFilm
                                      ? std::int64_t(k.head.size()) + 188 * 500
                                      : std::int64_t(3) << 30;
        // The filler ends where the tail's packets begin.
        const std::int64_t filled = (size - std::int64_t(k.head.size() + k.tail.size())) /
                                    std::int64_t(k.filler.size()) * std::int64_t(k.filler.size());
        const std::int64_t total = std::int64_t(k.head.size() + k.tail.size()) + filled;
        const filmcheck::ReaderRun run =
            filmcheck::runReader(k.reader, total, filmcheck::headThenFiller(k.head, k.filler, k.tail, total), k.allowance);
        ASSERT_TRUE(run.read);
        EXPECT_LE(run.bytes, k.allowance);
        EXPECT_NEAR(run.facts.seconds, k.seconds, 0.05);
    }
}

} // namespace
