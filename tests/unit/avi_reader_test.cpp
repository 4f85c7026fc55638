// The AVI header reader on headers built byte by byte and on a few small
// AVIs written by ffmpeg (tools/make_avi_fixtures.sh).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app_fixture.h"
#include "avi_builder.h"
#include "inspect/avi_reader.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"

namespace {

// Checks the fields the AVI header reader sets in a TFilmInfo, for headers built or altered here
// and for a few fixture files. A test typically describes a film as an avibuilder::Avi, lets
// build() turn it into bytes, writes these to the fixture's folder and compares what KollaAVI
// filled in. The OpenDML test calls readAviHeader itself, with its own CodecLookup. Codec names
// elsewhere come from the three sections below, so a test that uses another code must expect the
// "Okänd CODEC [...]" text.
const char* const kCodecsDat = "[XVID]\nDesc=XviD MPEG-4\n"
                               "[MJPG]\nDesc=Motion JPEG\n"
                               "[HFYU]\nDesc=Huffyuv\n";

// GoogleTest makes a new fixture object for each test, so form() builds the form at the first use
// in a test and hands out the same one until that test ends.
class AviReaderTest : public AppFixture {
protected:
    // Each call overwrites the file of that name and starts from a fresh TFilmInfo, so no field
    // carries over from one case of a table to the next. Tests about fields that must stay
    // untouched fill their own TFilmInfo and call KollaAVI directly.
    TFilmInfo read(const std::string& bytes, const std::string& name = "film.avi")
    {
        const std::string path = dir().file(name);
        testsupport::writeFile(path, bytes);
        TFilmInfo info;
        form().KollaAVI(path, info);
        return info;
    }
    TAviForm& form()
    {
        if (!form_)
            makeForm(kCodecsDat);
        return *form_;
    }
};

// The tag is reached through a chain of size fields: over "avih" to the first stream list, over
// that list to the second "strh", and over that to the format tag. The damaged cases each spoil
// one link and must end in -1, not in a tag read from some other place.
TEST_F(AviReaderTest, AudioTagOfTheSecondStreamAndItsName)
{
    using avibuilder::Avi;
    struct Case {
        const char* what;
        Avi avi;
        std::int32_t tag;
        const char* audioName;
    };
    auto withHead = [](std::optional<std::uint16_t> tag) {
        Avi a;
        a.audioTag = tag;
        return a;
    };
    Avi alone = withHead(std::nullopt);
    alone.streams = 1;
    // The first stream list ends at 212 and an empty "movi" list adds 12 bytes, so the file is 224
    // bytes long. The size of a second "strh" would stand at 228, already past the end.
    alone.moviBytes = 0; // the chain runs past the end of the file
    Avi negative = withHead(85);
    // Read as a signed 32-bit number the size is -1000, which from its own place at 92 leads to
    // before the start of the file.
    negative.strlSize = static_cast<std::uint32_t>(-1000);
    Avi surplusC = withHead(85);
    // 0x7FFFFFF0 is 15 below the largest signed 32-bit number, so adding 16 or more to it
    // overflows. As the size of the second "strh" it spoils only the last step of the chain; as
    // the size of "avih", below, it spoils the first.
    surplusC.strhSize = 0x7FFFFFF0u;
    Avi surplusA = withHead(85);
    surplusA.avihSize = 0x7FFFFFF0u;

    // The tag 0xFFFF must give 65535: sign-extended from 16 bits it would be -1, the value that
    // stands for no tag found.
    const Case cases[] = {
        {"MP3", withHead(85), 85, "MPEG Layer 3"},
        {"PCM", withHead(1), 1, "PCM"},
        {"tag 0", withHead(0), 0, "PCM"},
        {"AC3", withHead(8192), 8192, "AC3-Digital"},
        {"tag 353", withHead(353), 353, "DivX;-) Audio"},
        {"unknown tag", withHead(0x1234), 0x1234, "Okänt (4660)"},
        {"tag read unsigned", withHead(0xFFFF), 65535, "Okänt (65535)"},
        {"one stream, chain past the end", alone, -1, "Okänt (-1)"},
        {"negative place", negative, -1, "Okänt (-1)"},
        {"place overflowing at the format tag", surplusC, -1, "Okänt (-1)"},
        {"place overflowing at the first list", surplusA, -1, "Okänt (-1)"},
    };
    for (const Case& c : cases) {
        const TFilmInfo info = read(avibuilder::build(c.avi));
        EXPECT_EQ(info.LjudTagg, c.tag) << c.what;
        EXPECT_EQ(info.LjudNamn, c.audioName) << c.what;
        // The video codec does not depend on the chain of sizes, so it is found even where the
        // audio tag is not.
        EXPECT_EQ(info.Codec, "XviD MPEG-4") << c.what;
    }
}

TEST_F(AviReaderTest, FrameRateAndRunningTime)
{
    struct Case {
        std::uint32_t microseconds;
        std::uint32_t frames;
        double fps;
        std::int32_t length;
    };
    // The length is the frame count divided by the rate cut to a whole number, and is itself cut:
    // 999 / 25 gives 39. In the row with 40 microseconds a rate cut to 24999 would give 25000
    // seconds, so the expected 24999 shows that 25000 was the divisor. The last count, 0xFFFFFFFF,
    // is -1 when signed, and -1 / 25 is 0.
    const Case cases[] = {
        {40000, 250, 25.0, 10},
        {40000, 999, 25.0, 39},
        {41708, 1000, 1e6 / 41708, 1000 / 23}, // divided by the whole frames per second
        {33367, 3000, 1e6 / 33367, 3000 / 29},
        {1000000, 250, 1.0, 250},
        {1, 5000000, 1e6, 5},
        // 1 / (40 / 1e6) is just below 25000 in double precision, 25000 in extended.
        {40, 624975000u, 25000.0, 24999},
        // No rate at all, or one that truncates to 0: no length.
        {0, 250, 0.0, 0},
        {1000001, 250, 1e6 / 1000001, 0},
        {2000000, 250, 0.5, 0},
        {0xFFFFFFFFu, 10, 1e6 / 4294967295.0, 0}, // microseconds are unsigned
        // A total of 2^31 frames or more reads negative.
        {40000, 0x80000000u, 25.0, static_cast<std::int32_t>(-2147483648LL / 25)},
        {40000, 0xFFFFFFFFu, 25.0, 0},
    };
    for (const Case& c : cases) {
        avibuilder::Avi a;
        a.microseconds = c.microseconds;
        a.frames = c.frames;
        const TFilmInfo info = read(avibuilder::build(a));
        // This comparison allows a few units in the last place, so it cannot tell 25000 from the
        // double just below it; the length in the next check does.
        EXPECT_DOUBLE_EQ(info.Fps, c.fps) << c.microseconds;
        EXPECT_EQ(info.Langd, c.length) << c.microseconds << " " << c.frames;
        EXPECT_EQ(info.Frames, static_cast<std::int32_t>(c.frames));
    }
}

// A film over 1 GB counts all its frames only in the OpenDML header; the
// main header's count covers its first RIFF part.
TEST_F(AviReaderTest, OpenDmlTotalFramesGiveFramesAndRunningTime)
{
    // Marks the code with brackets in place of a catalogue name, so the expected codec shows that
    // the reader passed the FourCC to the lookup it was given.
    struct NoCodecs : CodecLookup {
        std::string codecName(const std::string& fourcc) const override { return "[" + fourcc + "]"; }
    };
    auto avi = [](std::optional<std::uint32_t> odml, std::size_t junk = 0) {
        avibuilder::Avi a;
        a.frames = 150; // 6 s at 25 frames per second
        a.odmlFrames = odml;
        a.junkBeforeOdml = junk;
        return avibuilder::build(a);
    };
    const std::string full = avi(30000);
    // "LIST" and its size take the eight bytes before the type, so this is where the whole OpenDML
    // list starts.
    const std::size_t odml = full.find("odml") - 8;
    // The id and size of "dmlh" take eight bytes, so the file ends after two of the four bytes of
    // the total.
    std::string cut = full.substr(0, full.find("dmlh") + 10);
    std::string outsideHdrl = full;
    // The size of the header list stands at 16 and counts from its type at 20. With this value the
    // list ends just before the OpenDML list, whose bytes stay in the file but no longer belong to
    // "hdrl".
    const std::uint32_t hdrlWithoutOdml = static_cast<std::uint32_t>(odml - 20);
    for (int i = 0; i < 4; ++i)
        outsideHdrl[16 + static_cast<std::size_t>(i)] = static_cast<char>(hdrlWithoutOdml >> (8 * i));

    const struct {
        const char* what;
        std::string bytes;
        std::int32_t frames;
    } cases[] = {
        {"after the stream lists", full, 30000},
        {"past the head, behind an odd-sized chunk", avi(30000, 3001), 30000},
        {"a total of 0 is no count", avi(0), 150},
        {"no OpenDML header", avi(std::nullopt), 150},
        {"cut off by the end of the file", cut, 150},
        {"outside the header list", outsideHdrl, 150},
    };
    for (const auto& c : cases) {
        const std::string path = dir().file("film.avi");
        testsupport::writeFile(path, c.bytes);
        TFilmInfo info;
        readAviHeader(path, info, NoCodecs());
        EXPECT_EQ(info.Frames, c.frames) << c.what;
        // Both fields must follow the same count: 30000 frames give 1200 seconds, 150 give 6.
        EXPECT_EQ(info.Langd, c.frames / 25) << c.what;
        EXPECT_EQ(info.Codec, "[XVID]") << c.what;
        EXPECT_EQ(info.LjudNamn, "MPEG Layer 3") << c.what;
    }
}

TEST_F(AviReaderTest, MainHeaderFieldsAndAudioStreamCount)
{
    struct Case {
        std::uint32_t streams;
        std::int8_t audioCount;
    };
    // One stream is taken off for the video, but only from a count above 0: 2 gives 1, while 0
    // stays 0. The count is the low byte read as signed, so 0x0103 counts as 3 and gives 2.
    const Case cases[] = {
        {2, 1}, {1, 0}, {0, 0}, {5, 4},
        {0x0103, 2},   // low byte only
        {0xFF, -1},    // signed 8-bit: not above 0, kept
        {0x80, -128},
    };
    for (const Case& c : cases) {
        avibuilder::Avi a;
        a.streams = c.streams;
        a.width = 640;
        a.height = 480;
        const TFilmInfo info = read(avibuilder::build(a));
        EXPECT_EQ(info.AntalLjud, c.audioCount) << c.streams;
        EXPECT_EQ(info.Bredd, 640);
        EXPECT_EQ(info.Hojd, 480);
        EXPECT_EQ(info.Frames, 250);
    }
}

TEST_F(AviReaderTest, WithoutHdrlavihOnlyCodecAndAudioAreRead)
{
    std::string bytes = avibuilder::build({});
    bytes[27] = 'x'; // "hdrlavix"
    const std::string path = dir().file("film.avi");
    testsupport::writeFile(path, bytes);
    TFilmInfo info;
    // None of these values matches the built header (320 x 240, 250 frames, 25 frames per second),
    // so a field written by mistake shows up below.
    info.Bredd = 7;
    info.Hojd = 8;
    info.Frames = 9;
    info.Fps = 1.5;
    info.Langd = 10;
    info.AntalLjud = 3;
    form().KollaAVI(path, info);
    EXPECT_EQ(info.Codec, "XviD MPEG-4");
    EXPECT_EQ(info.LjudNamn, "MPEG Layer 3");
    EXPECT_EQ(info.Bredd, 7);
    EXPECT_EQ(info.Hojd, 8);
    EXPECT_EQ(info.Frames, 9);
    EXPECT_EQ(info.Fps, 1.5);
    EXPECT_EQ(info.Langd, 10);
    EXPECT_EQ(info.AntalLjud, 3);
}

TEST_F(AviReaderTest, VideoCodecFromTheLastVidsInTheHead)
{
    using std::string;
    avibuilder::Avi lowerCase;
    lowerCase.videoType = "vids";
    lowerCase.videoCode = "xvid";
    avibuilder::Avi upperCase;
    upperCase.videoType = "ViDS";
    upperCase.videoCode = "MJPG";
    avibuilder::Avi unknown;
    unknown.videoCode = "ABCD";
    avibuilder::Avi latin1;
    // The literal is split because D is a hex digit and would otherwise be taken into the escape.
    latin1.videoCode = "XV\xE4" "D";
    // A second video stream: the later header names the codec.
    avibuilder::Avi two;
    two.audioTag = std::nullopt;
    string twoBytes = avibuilder::build(two);
    // The "movi" list is the last 76 bytes: 12 of header and 64 of data. The new stream list
    // therefore lands right before it, while the sizes of the enclosing lists stay as they were.
    twoBytes.insert(twoBytes.size() - 76, avibuilder::list("strl", avibuilder::strh("vids", "MJPG")));

    struct Case {
        const char* what;
        string bytes;
        const char* codec;
    };
    // The short inputs fix the limits of the search for "vids": position 5 is the first one
    // tested, and the four bytes of the code must follow in full, which makes 13 bytes the
    // shortest input that can give a codec.
    const Case cases[] = {
        {"lower-case code, upper-case catalogue", avibuilder::build(lowerCase), "XviD MPEG-4"},
        {"type in mixed case", avibuilder::build(upperCase), "Motion JPEG"},
        {"code not in the catalogue", avibuilder::build(unknown), "Okänd CODEC [ABCD]"},
        {"code decoded as Windows-1252", avibuilder::build(latin1), "Okänd CODEC [XVäD]"},
        {"two video streams", twoBytes, "Motion JPEG"},
        {"13 bytes: first position tested", "xxxxxvidsXVID", "XviD MPEG-4"},
        {"12 bytes: no position to test", "xxxxxvidsXVI", ""},
        {"code not complete in the head", "xxxxxxvidsXVI", ""},
        {"position 4 is not tested", string("RIFFvidsXVID") + string(20, '\0'), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.bytes).Codec, c.codec) << c.what;
}

TEST_F(AviReaderTest, MissingOrEmptyFileResetsOnlyCodecAndTag)
{
    for (const bool exists : {false, true}) {
        const std::string path = dir().file(exists ? "empty.avi" : "missing.avi");
        if (exists)
            testsupport::writeFile(path, "");
        // Filled in beforehand to tell a reset field from an untouched one: the codec and the tag
        // are cleared before any data is needed, and the audio name keeps its old text beside the
        // tag -1.
        TFilmInfo info;
        info.Codec = "old";
        info.LjudTagg = 85;
        info.LjudNamn = "kept";
        info.Bredd = 5;
        form().KollaAVI(path, info);
        EXPECT_EQ(info.Codec, "") << exists;
        EXPECT_EQ(info.LjudTagg, -1) << exists;
        EXPECT_EQ(info.LjudNamn, "kept") << exists;
        EXPECT_EQ(info.Bredd, 5) << exists;
    }
}

TEST_F(AviReaderTest, FileThatCannotBeOpenedRaisesThePlatformError)
{
    const std::string path = dir().file("locked.avi");
    testsupport::writeFile(path, avibuilder::build({}));
    // Builds the form while files still open normally, so the exception expected below can come
    // only from KollaAVI.
    form();
    platform::setFileOpenerForTesting([](const std::string& p) -> std::unique_ptr<platform::FileSource> {
        throw platform::Error("Kan inte öppna filen \"" + p + "\": åtkomst nekad");
    });
    TFilmInfo info;
    EXPECT_THROW(form().KollaAVI(path, info), platform::Error);
    // EXPECT_THROW lets the test continue after a failure, so this line is still reached and the
    // throwing opener does not stay behind for later tests.
    platform::setFileOpenerForTesting({});
}

TEST_F(AviReaderTest, AvisWrittenByFfmpeg)
{
    struct Case {
        const char* file;
        // A std::string, because the expected text for the raw video holds four NUL characters, at
        // which a plain C string would end.
        std::string codec;
        std::int32_t tag;
        const char* audio;
        std::int8_t audioCount;
        std::int32_t frames;
    };
    const Case cases[] = {
        // The muxer's total counts the longer, audio, stream.
        {"xvid_mp3.avi", "XviD MPEG-4", 85, "MPEG Layer 3", 1, 6},
        {"mjpeg_pcm.avi", "Motion JPEG", 1, "PCM", 1, 2},
        // One stream: the chain reads whatever lies behind the first list.
        {"huffyuv.avi", "Huffyuv", 20041, "Okänt (20041)", 0, 2},
        {"rawvideo.avi", std::string("Okänd CODEC [") + std::string(4, '\0') + "]", 20041, "Okänt (20041)", 0, 2},
    };
    for (const Case& c : cases) {
        TFilmInfo info;
        form().KollaAVI(std::string(KLIPPVY_FIXTURES) + "/" + c.file, info);
        EXPECT_EQ(info.Codec, c.codec) << c.file;
        EXPECT_EQ(info.LjudTagg, c.tag) << c.file;
        EXPECT_EQ(info.LjudNamn, c.audio) << c.file;
        EXPECT_EQ(info.AntalLjud, c.audioCount) << c.file;
        EXPECT_EQ(info.Frames, c.frames) << c.file;
        EXPECT_EQ(info.Bredd, 64) << c.file;
        EXPECT_EQ(info.Hojd, 48) << c.file;
        EXPECT_DOUBLE_EQ(info.Fps, 25.0) << c.file;
        // The clips are shorter than a second: 6 / 25 and 2 / 25 both cut to 0.
        EXPECT_EQ(info.Langd, 0) << c.file;
    }
}

} // namespace
