// The MP4/QuickTime and Matroska/WebM readers: films written by ffmpeg,
// mkvmerge and GStreamer give their rows, the type decision without the
// readers gives the rows it gave before them, and hostile or cut files get
// a sane row from bounded reads.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "film_check.h"
#include "info/codec_info_texts.h"
#include "inspect/matroska_reader.h"
#include "inspect/mp4_reader.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

using filmcheck::check;
using filmcheck::Checked;
using filmcheck::CodecsDatLookup;
using filmcheck::fixture;
using filmcheck::headThenFiller;
using filmcheck::ReaderRun;
using filmcheck::runReader;

// Codec, picture, length, frame rate and sound; container, sound codec, frames.
const filmcheck::FixtureRow kFixtureRows[] = {
    {"h264_aac_25.mp4", "H.264 / MPEG-4 AVC", "160 X 120", "00:00:02", "25.000", "Ja", "MP4", "AAC", 50},
    {"h264_aac_2997_faststart.m4v", "H.264 / MPEG-4 AVC", "128 X 96", "00:00:02", "29.970", "Ja", "MP4", "AAC", 60},
    {"hevc10_50_nosound.mp4", "H.265 / HEVC", "128 X 96", "00:00:01", "50.000", "Nej", "MP4", "", 50},
    {"h264_fragmented_5994.mp4", "H.264 / MPEG-4 AVC", "96 X 64", "00:00:02", "59.940", "Ja", "MP4", "AAC", 120},
    {"h264_vfr.mp4", "H.264 / MPEG-4 AVC", "96 X 64", "00:00:02", "20.000", "Nej", "MP4", "", 40},
    {"h264_gstreamer_25.mp4", "H.264 / MPEG-4 AVC", "96 X 64", "00:00:02", "25.000", "Nej", "MP4", "", 50},
    {"mjpeg_pcm_23976.mov", "Motion JPEG", "64 X 48", "00:00:02", "23.976", "Ja", "QuickTime", "PCM", 48},
    {"mjpeg_no_ftyp_25.mov", "Motion JPEG", "64 X 48", "00:00:01", "25.000", "Nej", "QuickTime", "", 25},
    {"mpeg4_aac_15.3gp", "MPEG-4 Visual (ISO)", "176 X 144", "00:00:02", "15.000", "Ja", "3GP", "AAC", 30},
    {"aac_only.m4a", "AAC-ljud", "", "00:00:02", "", "Ja", "MP4", "AAC", 0},
    {"vp9_10bit_opus_2997.webm", "Google VP9", "96 X 64", "00:00:02", "29.970", "Ja", "WebM", "Opus", 60},
    {"av1_25_nosound.webm", "AV1", "64 X 48", "00:00:01", "25.000", "Nej", "WebM", "", 25},
    {"h264_ac3_piped.mkv", "H.264 / MPEG-4 AVC", "96 X 64", "00:00:02", "25.000", "Ja", "Matroska", "AC3-Digital", 50},
    {"flac_only.mka", "FLAC-ljud", "", "00:00:02", "", "Ja", "Matroska", "FLAC", 0},
    {"theora_vorbis_25.mkv", "Xiph.Org Theora", "96 X 64", "00:00:02", "25.000", "Ja", "Matroska", "Vorbis", 50},
    {"h264_mp3_mkvmerge.mkv", "H.264 / MPEG-4 AVC", "128 X 96", "00:00:02", "23.976", "Ja", "Matroska", "MPEG Layer 3", 49},
    {"h264_vfr_mkvmerge.mkv", "H.264 / MPEG-4 AVC", "96 X 64", "00:00:01", "25.000", "Nej", "Matroska", "", 38},
    {"h264_vfr_no_default_duration.mkv", "H.264 / MPEG-4 AVC", "96 X 64", "00:00:02", "19.831", "Nej", "Matroska", "", 40},
    {"vfw_fourcc_mkvmerge.mkv", "FFmpeg MPEG-4", "64 X 48", "00:00:01", "25.000", "Ja", "Matroska", "MPEG Layer 3", 26},
    {"vp8_gstreamer_live.mkv", "On2 VP8", "96 X 64", "00:00:02", "25.000", "Nej", "Matroska", "", 50},
};

TEST(ContainerReadersTest, FixturesGiveTheirRows)
{
    for (const filmcheck::FixtureRow& e : kFixtureRows)
        filmcheck::expectFixtureRow(e);
}

TEST(ContainerReadersTest, WithoutTheReadersEveryFixtureGetsTheRowOfTheSignatureTests)
{
    for (const filmcheck::FixtureRow& e : kFixtureRows) {
        SCOPED_TRACE(e.file);
        const Checked c = check(fixture(e.file), false);
        // Bytes 4 to 7 "mdat" or "moov" say QuickTime; the rest is scanned
        // for MPEG video and found to be none.
        const bool quickTime = std::string(e.file) == "mjpeg_no_ftyp_25.mov";
        EXPECT_EQ(c.row.subItems[1], quickTime ? "QuickTime-fil*" : "Okänd");
        for (int k = 2; k < 6; ++k)
            EXPECT_EQ(c.row.subItems[static_cast<std::size_t>(k)], "") << k;
        EXPECT_TRUE(c.info.container.container.empty());
    }
}

TEST(ContainerReadersTest, AFilmNamedAsAnAviOrMpegFileIsReadAndTheUserTold)
{
    testsupport::TempDir dir;
    struct Case {
        const char* source;
        const char* name;
        const char* caption;
        std::string text;
    };
    const std::string mp4 = fixture("h264_aac_25.mp4");
    const std::string webm = fixture("vp9_10bit_opus_2997.webm");
    const std::vector<Case> cases = {
        {"h264_aac_25.mp4", "film.avi", "Info", "Detta verkar som om \"@\" egentligen är en MP4-fil!"},
        {"h264_aac_25.mp4", "film.mpg", "Formatfel", "Det verkar som om \"@\" egentligen är en MP4-fil!\r\nBara så att du vet!"},
        {"vp9_10bit_opus_2997.webm", "film.mpeg", "Formatfel",
         "Det verkar som om \"@\" egentligen är en WebM-fil!\r\nBara så att du vet!"},
        {"h264_mp3_mkvmerge.mkv", "film.AVI", "Info", "Detta verkar som om \"@\" egentligen är en Matroska-fil!"},
        // Under a name of its own kind, or another, nothing is said.
        {"h264_aac_25.mp4", "film.mov", "", ""},
        {"h264_mp3_mkvmerge.mkv", "film.dat", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string path = testsupport::utf8(dir.path() / k.name);
        fs::copy_file(fixture(k.source), path, fs::copy_options::overwrite_existing);
        const Checked c = check(path);
        EXPECT_FALSE(c.info.container.container.empty());
        EXPECT_NE(c.row.subItems[2], "");
        filmcheck::expectToldOnce(c, path, k.caption, k.text);
    }
}

TEST(ContainerReadersTest, AnMp3NameStaysMp3Audio)
{
    testsupport::TempDir dir;
    const std::string path = testsupport::utf8(dir.path() / "film.mp3");
    fs::copy_file(fixture("aac_only.m4a"), path);
    EXPECT_EQ(check(path).row.subItems[1], "MP3-ljud");
}

// Every cut of a film gives a row and no error: either what the reader
// still makes of it, or the row the signature tests give. A download cut
// before its movie box is not read as a film.
TEST(ContainerReadersTest, CutFilmsGetASaneRow)
{
    testsupport::TempDir dir;
    for (const char* name : {"h264_aac_25.mp4", "h264_aac_2997_faststart.m4v", "h264_fragmented_5994.mp4",
                             "mjpeg_no_ftyp_25.mov", "h264_ac3_piped.mkv", "h264_mp3_mkvmerge.mkv",
                             "vp9_10bit_opus_2997.webm"})
        filmcheck::expectCutsGetASaneRow(dir, name, 8);
    const std::string whole = testsupport::readFile(fixture("h264_aac_25.mp4"));
    const std::string path = testsupport::utf8(dir.path() / "cut.mp4");
    testsupport::writeFile(path, whole.substr(0, whole.size() / 2));
    const Checked c = check(path);
    EXPECT_TRUE(c.info.container.container.empty());
    EXPECT_EQ(c.row.subItems[1], check(path, false).row.subItems[1]);
}

std::string be32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string box(const std::string& type, const std::string& body)
{
    return be32(static_cast<std::uint32_t>(8 + body.size())) + type + body;
}

const std::string kFtyp = box("ftyp", "isom" + be32(0) + "isommp41");

// Files that would make an unbounded reader read without end, loop or
// allocate what they claim: each is read within the allowance and gives no
// film.
TEST(ContainerReadersTest, HostileBoxesAndElementsAreReadWithinTheAllowance)
{
    constexpr std::int64_t kHuge = std::int64_t(1) << 40;
    struct Case {
        const char* what;
        bool (*reader)(BoundedReader&, ContainerFacts&);
        std::string prefix;
        std::string unit;
    };
    const std::string ebml = "\x1A\x45\xDF\xA3\x88\x42\x82\x85webm\0\0"s.substr(0, 13);
    const std::vector<Case> cases = {
        {"a terabyte of empty free boxes", readMp4, kFtyp, box("free", "")},
        {"a movie box of endless empty boxes", readMp4, kFtyp + be32(0) + "moov", box("trak", "")},
        {"a track whose boxes claim the rest of the file", readMp4, kFtyp + be32(0) + "moov" + be32(0) + "trak" + be32(0) + "mdia",
         std::string(1, '\0')},
        {"64-bit sizes past the end", readMp4, kFtyp + be32(1) + "moov" + std::string(8, '\xFF') + be32(1) + "trak" + std::string(8, '\xFF'), std::string(1, '\0')},
        {"sample tables promising four billion entries", readMp4,
         kFtyp + be32(0) + "moov" + box("trak", box("mdia", box("hdlr", std::string(8, '\0') + "vide") + box("minf", box("stbl", box("stsd", std::string(4, '\0') + be32(0xFFFFFFFF)) + box("stts", std::string(4, '\0') + be32(0xFFFFFFFF)))))) + be32(0) + "edts" + be32(0) + "elst" + std::string(4, '\0') + be32(0xFFFFFFFF),
         std::string(1, '\xFF')},
        {"an unknown-sized segment of endless padding", readMatroska, ebml + "\x18\x53\x80\x67\xFF",
         std::string("\xEC\x80", 2)},
        {"endless empty clusters", readMatroska, ebml + "\x18\x53\x80\x67\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
         std::string("\x1F\x43\xB6\x75\x80", 5)},
        {"Tracks claiming the rest of the file", readMatroska, ebml + "\x18\x53\x80\x67\xFF\x16\x54\xAE\x6B\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFE",
         std::string("\xAE\xFF", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReaderRun run = runReader(c.reader, kHuge, headThenFiller(c.prefix, c.unit));
        EXPECT_FALSE(run.read);
        EXPECT_LE(run.bytes, kContainerReadAllowance);
    }
}

std::string be64(std::uint64_t v)
{
    return be32(static_cast<std::uint32_t>(v >> 32)) + be32(static_cast<std::uint32_t>(v));
}

// A fragmented film of more fragments than the walk may read: one picture
// of a second each, their decode times rising. The running time comes from
// the last fragment, found at the file's end, and the frames from it at the
// nominal rate, as they are not all counted.
TEST(ContainerReadersTest, AFilmOfMoreFragmentsThanTheWalkReadsHasTheLengthOfItsLastFragment)
{
    const std::string full = std::string(4, '\0'); // version and flags
    const std::string entry = be32(86) + "avc1" + std::string(24, '\0') + std::string("\0\x60\0\x40", 4) + std::string(50, '\0');
    const std::string trak = box(
        "trak", box("tkhd", full + be32(0) + be32(0) + be32(1) + std::string(68, '\0')) +
                    box("mdia", box("mdhd", full + be32(0) + be32(0) + be32(1000) + be32(0) + be32(0)) +
                                    box("hdlr", full + be32(0) + "vide" + std::string(12, '\0')) +
                                    box("minf", box("stbl", box("stsd", full + be32(1) + entry) +
                                                                box("stts", full + be32(0)) +
                                                                box("stsz", full + be32(0) + be32(0))))));
    const std::string moov =
        box("moov", box("mvhd", full + be32(0) + be32(0) + be32(1000) + be32(0) + std::string(80, '\0')) + trak +
                        box("mvex", box("trex", full + be32(1) + be32(1) + be32(1000) + be32(0) + be32(0))));
    const std::string prefix = kFtyp + moov;
    // tfhd: track 1, default duration 1000; tfdt version 1, the time patched in.
    const std::string unit = box("moof", box("mfhd", full + be32(1)) +
                                             box("traf", box("tfhd", std::string("\0\0\0\x08", 4) + be32(1) + be32(1000)) +
                                                             box("tfdt", std::string("\1\0\0\0", 4) + be64(0)) +
                                                             box("trun", full + be32(1)))) +
                             box("mdat", std::string(8, '\x55'));
    const std::size_t timeAt = unit.find("tfdt") + 8;
    constexpr std::int64_t kFragments = 200000;
    const std::int64_t unitsEnd = std::int64_t(prefix.size()) + kFragments * std::int64_t(unit.size());
    // Either the fragments end the file (the last is found among its last
    // bytes), or a last fragment with 100 KB of media follows, which only
    // the fragment random access box at the end points to.
    std::string lastFragment = unit.substr(0, unit.find("mdat") - 4) + box("mdat", std::string(100000, '\x55'));
    lastFragment.replace(timeAt, 8, be64(std::uint64_t(kFragments) * 1000));
    const std::string tfra = box("tfra", std::string("\1\0\0\0", 4) + be32(1) + be32(0) + be32(1) +
                                             be64(std::uint64_t(kFragments) * 1000) + be64(std::uint64_t(unitsEnd)) +
                                             std::string("\1\1\1", 3));
    const std::string mfra = box("mfra", tfra + box("mfro", std::string(4, '\0') + be32(static_cast<std::uint32_t>(8 + tfra.size() + 16))));
    for (const std::string& suffix : {std::string(), lastFragment + mfra}) {
        SCOPED_TRACE(suffix.empty() ? "without a random access box" : "with a random access box");
        const std::int64_t fragments = kFragments + (suffix.empty() ? 0 : 1);
        const auto byteAt = [&](std::int64_t at) -> std::uint8_t {
            if (at < std::int64_t(prefix.size()))
                return static_cast<std::uint8_t>(prefix[static_cast<std::size_t>(at)]);
            if (at >= unitsEnd)
                return static_cast<std::uint8_t>(suffix[static_cast<std::size_t>(at - unitsEnd)]);
            const std::int64_t k = (at - std::int64_t(prefix.size())) / std::int64_t(unit.size());
            const auto offset = static_cast<std::size_t>((at - std::int64_t(prefix.size())) % std::int64_t(unit.size()));
            if (offset >= timeAt && offset < timeAt + 8)
                return static_cast<std::uint8_t>(be64(static_cast<std::uint64_t>(k) * 1000)[offset - timeAt]);
            return static_cast<std::uint8_t>(unit[offset]);
        };
        const ReaderRun run = runReader(readMp4, unitsEnd + std::int64_t(suffix.size()), byteAt);
        ASSERT_TRUE(run.read);
        EXPECT_LE(run.bytes, kContainerReadAllowance);
        EXPECT_DOUBLE_EQ(run.facts.seconds, double(fragments));
        EXPECT_DOUBLE_EQ(run.facts.fps, 1.0);
        EXPECT_EQ(run.facts.frames, fragments);
        EXPECT_EQ((std::pair{run.facts.width, run.facts.height}), (std::pair{96, 64}));
    }
}

// An EBML element with an 8-byte size.
std::string element(const std::string& id, const std::string& body)
{
    return id + "\x01"s + be64(body.size()).substr(1) + body;
}

// A Matroska audio track of the Windows audio compression manager names its
// codec by the WAVEFORMATEX tag of its private data, as an AVI's sound is.
TEST(ContainerReadersTest, AnAudioTrackOfTheCompressionManagerIsNamedByItsFormatTag)
{
    const std::string film =
        element("\x1A\x45\xDF\xA3", element("\x42\x82", "matroska")) +
        element("\x18\x53\x80\x67",
                element("\x15\x49\xA9\x66", element("\x2A\xD7\xB1", "\x0F\x42\x40"s) +
                                                 element("\x44\x89", be64(0x40A7700000000000))) + // 3000.0
                    element("\x16\x54\xAE\x6B",
                            element("\xAE", element("\xD7", "\x01"s) + element("\x83", "\x02"s) +
                                                element("\x86", "A_MS/ACM") +
                                                element("\x63\xA2", "\x55\x00\x01\x00"s + std::string(14, '\0')))));
    const ReaderRun run = runReader(readMatroska, std::int64_t(film.size()), headThenFiller(film, std::string(1, '\0')));
    ASSERT_TRUE(run.read);
    EXPECT_EQ(run.facts.audioShortName, "MP3");
    EXPECT_EQ(run.facts.audioDialogName, "MPEG Layer 3");
    EXPECT_DOUBLE_EQ(run.facts.seconds, 3.0);
    EXPECT_EQ(run.facts.videoTracks, 0);
}

TEST(ContainerReadersTest, SignaturesAreTheFirstBoxTypesAndTheEbmlHeader)
{
    struct Case {
        std::string head;
        bool mp4;
        bool matroska;
    };
    const std::vector<Case> cases = {
        {"\0\0\0\x20" "ftypisom"s, true, false}, {"\0\0\0\x08" "moov"s, true, false},
        {"\0\0\0\x08" "mdat"s, true, false},     {"\0\0\0\x08" "wide"s, true, false},
        {"\0\0\0\x08" "free"s, true, false},     {"\0\0\0\x08" "skip"s, true, false},
        {"\0\0\0\x08" "pnot"s, true, false},     {"\0\0\0\x08" "styp"s, true, false},
        {"\0\0\0\x08" "FTYP"s, false, false},    {"RIFF\0\0\0\0AVI LIST"s, false, false},
        {"\x1A\x45\xDF\xA3\x80"s, false, true},  {"\x1A\x45\xDF"s, false, false},
        {"\0\0\0\x08" "mda"s, false, false},
    };
    for (const Case& c : cases) {
        const std::span<const std::uint8_t> head(reinterpret_cast<const std::uint8_t*>(c.head.data()), c.head.size());
        EXPECT_EQ(hasMp4Signature(head), c.mp4) << c.head;
        EXPECT_EQ(hasMatroskaSignature(head), c.matroska) << c.head;
    }
}

// A file type box with no brand of a film (a HEIF picture, say) is no film;
// the type decision goes on as before the readers.
TEST(ContainerReadersTest, AnUnknownBrandIsNoFilm)
{
    const std::string heif = box("ftyp", "mif1" + be32(0) + "mif1heic") + box("moov", box("mvhd", std::string(100, '\0')));
    const ReaderRun run = runReader(readMp4, std::int64_t(heif.size()), headThenFiller(heif, std::string(1, '\0')));
    EXPECT_FALSE(run.read);
}

// The codec dialog's group of the film's own texts comes from the film's
// reader and is captioned with its format; without the readers it is the
// AVI re-read, as before them.
TEST(ContainerReadersTest, TheCodecDialogReadsTheFilmByItsContainer)
{
    const CodecsDatLookup codecs;
    struct Case {
        const char* file;
        bool containers;
        const char* group;
        const char* streams;
        const char* frames;
        const char* audio;
    };
    const Case cases[] = {
        {"h264_aac_25.mp4", true, "MP4-info", "1", "50", "AAC"},
        {"h264_ac3_piped.mkv", true, "Matroska-info", "1", "50", "AC3-Digital"},
        {"vp9_10bit_opus_2997.webm", true, "WebM-info", "1", "60", "Opus"},
        {"h264_aac_25.mp4", false, "AVI-info", "0", "0", "Okänt (-1)"},
        {"xvid_mp3.avi", true, "AVI-info", "1", "6", "MPEG Layer 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CodecInfoTexts texts;
        setFilmTexts(texts, fixture(c.file), codecs, c.containers);
        EXPECT_EQ(texts.group, c.group);
        EXPECT_EQ(texts.audioStreams, c.streams);
        EXPECT_EQ(texts.frames, c.frames);
        EXPECT_EQ(texts.audioCodec, c.audio);
    }
}

} // namespace
