// The MPEG video scanner: sequence headers, picture counting in 512-byte
// blocks, the row and the gauge while it runs, Escape, and failing reads.
// A plain block-by-block implementation below is the yardstick the scanner
// is held to on random and crafted streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>

#include "app_fixture.h"
#include "inspect/bytes.h"
#include "inspect/mpeg_block_walk.h"
#include "inspect/mpeg_scanner.h"
#include "inspect/number_format.h"
#include "scan_runner.h"
#include "mpeg_reference.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/ui/headless/headless.h"

namespace headless = platform::headless;
using mpegreferens::Bytes;
using mpegreferens::Handelse;
using mpegreferens::referens;
using mpegreferens::Utfall;

namespace {

const std::string kRubrikUnderSkanning =
    "Klippvy 0.2 Avbryt kontrollen på den aktuella filen med ESCape-tangenten!";

// ---- Streams built byte by byte ----

struct Huvud {
    int bredd = 720;
    int hojd = 576;
    int kod = 3;
    bool markor = true;
};

void sekvenshuvud(Bytes& b, Huvud h)
{
    const std::uint8_t bytes[12] = {
        0x00, 0x00, 0x01, 0xB3,
        std::uint8_t(h.bredd >> 4),
        std::uint8_t((h.bredd & 0x0F) << 4 | (h.hojd >> 8 & 0x0F)),
        std::uint8_t(h.hojd & 0xFF),
        std::uint8_t(0x10 | h.kod),         // aspect ratio 1, rate code
        0x12, 0x34,                         // bit rate
        std::uint8_t(h.markor ? 0xE5 : 0xC5), // bit rate low bits, marker 0x20, buffer size
        0x80,
    };
    b.insert(b.end(), bytes, bytes + 12);
}

void bild(Bytes& b)
{
    const std::uint8_t bytes[8] = {0x00, 0x00, 0x01, 0x00, 0x0F, 0xFF, 0xF8, 0x00};
    b.insert(b.end(), bytes, bytes + 8);
}

void fyll(Bytes& b, std::size_t n, std::uint8_t v = 0xFF)
{
    b.insert(b.end(), n, v);
}

// Fills with 0xFF up to the file position pos.
void fyllTill(Bytes& b, std::size_t pos)
{
    ASSERT_LE(b.size(), pos);
    b.resize(pos, 0xFF);
}

// ---- Files in memory, optionally with a bad spot ----

// What the files in memory were asked for.
struct ReadCounts {
    std::atomic<int> atPositions{0}; // reads at a position, by helper threads
};

class MinnesFil final : public platform::FileSource {
public:
    MinnesFil(std::shared_ptr<const Bytes> data, std::int64_t fel, bool failsOnlyAtPositions,
              std::shared_ptr<ReadCounts> counts)
        : data_(std::move(data)), fel_(fel), failsOnlyAtPositions_(failsOnlyAtPositions), counts_(std::move(counts))
    {
    }
    std::size_t read(void* buffer, std::size_t count) override
    {
        const std::size_t n = copy(pos_, buffer, count, !failsOnlyAtPositions_);
        pos_ += static_cast<std::int64_t>(n);
        return n;
    }
    void seek(std::int64_t position) override { pos_ = position; }
    std::int64_t position() override { return pos_; }
    std::int64_t size() override { return static_cast<std::int64_t>(data_->size()); }
    bool readsAtPositions() const override { return true; }
    std::size_t readAt(std::int64_t position, void* buffer, std::size_t count) override
    {
        ++counts_->atPositions;
        pos_ = -1; // as a read at a position may leave it (on Windows)
        return copy(position, buffer, count, true);
    }

private:
    std::size_t copy(std::int64_t from, void* buffer, std::size_t count, bool mayFail) const
    {
        const auto size = static_cast<std::int64_t>(data_->size());
        const std::int64_t end = std::min<std::int64_t>(from + static_cast<std::int64_t>(count), size);
        if (mayFail && fel_ >= 0 && from <= fel_ && fel_ < end)
            throw platform::Error("Kan inte läsa filen: in- eller utmatningsfel");
        if (end <= from)
            return 0;
        std::memcpy(buffer, data_->data() + from, static_cast<std::size_t>(end - from));
        return static_cast<std::size_t>(end - from);
    }

    std::shared_ptr<const Bytes> data_;
    std::int64_t fel_;
    bool failsOnlyAtPositions_;
    std::shared_ptr<ReadCounts> counts_;
    std::atomic<std::int64_t> pos_{0};
};

// Every file opened while it lives reads `data`; a read that touches byte
// `fel` fails (only a read at a position, by a helper thread, when
// failsOnlyAtPositions).
class MinnesFiler {
public:
    explicit MinnesFiler(const Bytes& data, std::int64_t fel = -1, bool failsOnlyAtPositions = false)
    {
        auto shared = std::make_shared<const Bytes>(data);
        auto counts = counts_;
        platform::setFileOpenerForTesting([shared, fel, failsOnlyAtPositions, counts](const std::string&) {
            return std::make_unique<MinnesFil>(shared, fel, failsOnlyAtPositions, counts);
        });
    }
    ~MinnesFiler() { platform::setFileOpenerForTesting({}); }
    MinnesFiler(const MinnesFiler&) = delete;
    MinnesFiler& operator=(const MinnesFiler&) = delete;
    int readsAtPositions() const { return counts_->atPositions; }

private:
    std::shared_ptr<ReadCounts> counts_ = std::make_shared<ReadCounts>();
};

// ---- Helper threads ----

// How a film is read: on the scan's thread alone (helpers 0), or in chunks
// on helper threads from the first byte on.
struct HelperSetting {
    unsigned helpers;
    std::size_t chunk;
};

const HelperSetting kAlone{0, 0};
const HelperSetting kHelperSettings[] = {{1, 512}, {2, 1536}, {3, 4096}, {2, std::size_t(1) << 20}};

void useHelpers(const HelperSetting& h)
{
    setMpegHelpersForTesting(h.helpers, h.chunk, 0);
}

std::string describe(const HelperSetting& h)
{
    return h.helpers == 0 ? "alone"
                          : std::to_string(h.helpers) + " helpers, chunks of " + std::to_string(h.chunk);
}

// ---- What a scan shows ----

void jamfor(const Utfall& a, const Utfall& b, const std::string& namn)
{
    EXPECT_EQ(a.info.Codec, b.info.Codec) << namn;
    EXPECT_EQ(a.info.Bredd, b.info.Bredd) << namn;
    EXPECT_EQ(a.info.Hojd, b.info.Hojd) << namn;
    EXPECT_EQ(a.info.Fps, b.info.Fps) << namn;
    EXPECT_EQ(a.info.Frames, b.info.Frames) << namn;
    EXPECT_EQ(a.info.Langd, b.info.Langd) << namn;
    EXPECT_EQ(a.rad, b.rad) << namn;
    EXPECT_EQ(a.matare, b.matare) << namn;
    EXPECT_EQ(a.langd, b.langd) << namn;
    EXPECT_EQ(a.fel, b.fel) << namn;
}

} // namespace

class MpegScannerTest : public AppFixture {
protected:
    void SetUp() override { makeForm(); }
    void TearDown() override
    {
        setMpegReadSizeForTesting(0);
        setMpegEventRoundsForTesting(1);
        setMpegHelpersForTesting(0, 0, 0);
        mpegscan::useFastestSearch();
        platform::setFileOpenerForTesting({});
    }

    std::string skriv(const Bytes& data, const std::string& namn = "film.mpg")
    {
        const std::string path = dir().file(namn);
        testsupport::writeFile(path, std::string(data.begin(), data.end()));
        return path;
    }

    // Runs the scanner on the file at path, recording what each event round
    // sees; the events are injected as the user's key presses and clicks.
    Utfall skanna(const std::string& path, bool cmpeg = true, const std::vector<Handelse>& handelser = {})
    {
        TAviForm& f = *form_;
        headless::reset();
        f.CMPEG.setChecked(cmpeg);
        for (const Handelse& h : handelser) {
            headless::atProcessMessagesCall(h.anrop, [&f, h, path] {
                if (h.vad == Handelse::Escape) {
                    f.userKeyDown(platform::keys::Escape);
                } else if (h.vad == Handelse::AvmarkeraCmpeg) {
                    f.CMPEG.setChecked(false);
                } else {
                    std::FILE* ut = std::fopen(path.c_str(), "ab");
                    ASSERT_NE(ut, nullptr);
                    std::fwrite(h.mer.data(), 1, h.mer.size(), ut);
                    std::fclose(ut);
                }
            });
        }
        Utfall u;
        int rad = -1;
        headless::setProcessMessagesHook([&] {
            u.matare.push_back(f.Status.progress());
            u.langd.push_back(f.FilmLista.subItem(rad, 3));
        });
        rad = f.FilmLista.addRow(path);
        f.FilmLista.addSubItem(rad, "-");
        f.FilmLista.addSubItem(rad, "Kollar...");
        for (int k = 2; k < 6; ++k)
            f.FilmLista.addSubItem(rad, {});
        u.info.FilNamn = path;
        try {
            f.KollaMPEG(path, rad, u.info);
        } catch (const platform::Error&) {
            u.fel = true;
        }
        for (int k = 0; k < 6; ++k)
            u.rad[static_cast<std::size_t>(k)] = f.FilmLista.subItem(rad, k);
        headless::setProcessMessagesHook({});
        u.info.FilNamn.clear();
        expectAtRest();
        return u;
    }

    Utfall skanna(const Bytes& data, bool cmpeg = true, const std::vector<Handelse>& handelser = {})
    {
        return skanna(skriv(data), cmpeg, handelser);
    }

    void expectAtRest()
    {
        const TAviForm& f = *form_;
        EXPECT_EQ(f.caption(), "Klippvy 0.2");
        EXPECT_EQ(f.Status.progress(), 0);
        EXPECT_FALSE(f.Status.showText());
        EXPECT_FALSE(f.Avbrytbar);
        EXPECT_FALSE(f.Avbryt);
    }
};

TEST(MpegScanner, SizeAndRateTables)
{
    const std::tuple<int, int, int> storlekar[] = {
        {720, 576, 3}, {16, 16, 3},    {2048, 2048, 3}, {0, 576, 2},   {720, 0, 1},
        {2064, 576, 2}, {720, 8, 1},   {17, 33, 0},     {-16, 16, 2},  {4096, 4080, 0},
        // Heights go by eights, so 1080-line pictures are taken; widths by sixteens.
        {1920, 1080, 3}, {1440, 1080, 3}, {1928, 1080, 2}, {720, 1084, 1}, {720, 2056, 1}, {720, 24, 3},
    };
    for (const auto& [w, h, r] : storlekar)
        EXPECT_EQ(GiltigStorlek(w, h), r) << w << " x " << h;

    const double frekvens[16] = {0, 23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 0, 0, 0, 0, 0, 0, 0};
    for (int kod = 0; kod < 16; ++kod)
        EXPECT_EQ(Bildfrekvens(kod), frekvens[kod]) << kod;
}

TEST_F(MpegScannerTest, ValidHeaderGivesSizeRateAndRow)
{
    Bytes b;
    sekvenshuvud(b, {});
    for (int i = 0; i < 10; ++i) {
        fyll(b, 40);
        bild(b);
    }
    fyll(b, 100);
    const std::string path = skriv(b);

    std::vector<std::string> rubriker;
    std::vector<bool> text;
    headless::setProcessMessagesHook([&] {
        rubriker.push_back(form_->caption());
        text.push_back(form_->Status.showText());
    });
    const MpegSkanning s = KorMpegSkanning(*form_, path);
    EXPECT_EQ(s.info.Codec, "MPEG Video");
    EXPECT_EQ(s.info.Bredd, 720);
    EXPECT_EQ(s.info.Hojd, 576);
    EXPECT_EQ(s.info.Fps, 25.0);
    EXPECT_EQ(s.info.Frames, 10);
    EXPECT_EQ(s.info.Langd, 0);
    EXPECT_EQ(s.underposter, (std::vector<std::string>{"-", "MPEG Video", "720 X 576", "", "25.000", ""}));
    // Blocks of 512 and 80 bytes, then the read at the end.
    EXPECT_EQ(rubriker, std::vector<std::string>(3, kRubrikUnderSkanning));
    EXPECT_EQ(text, std::vector<bool>(3, true));
    EXPECT_EQ(form_->Status.maxValue(), static_cast<std::int64_t>(b.size()));
    expectAtRest();
}

TEST_F(MpegScannerTest, HeadersThatAreNotTaken)
{
    struct Case {
        const char* namn;
        std::vector<Huvud> huvuden;
        std::string codec;
        int bredd, hojd;
        double fps;
        std::string upplosning;
    };
    const Case cases[] = {
        {"rate code 0, then a valid header", {{352, 240, 0}, {352, 240, 1}}, "MPEG Video", 352, 240, 23.976, "352 X 240"},
        {"only header has rate code 0", {{352, 288, 0}}, "Okänd", 352, 288, 0, ""},
        {"rate code 9", {{352, 288, 9}}, "Okänd", 352, 288, 0, ""},
        {"width not a multiple of 16", {{360, 288, 3}}, "Okänd", 0, 0, 0, ""},
        {"width 0", {{0, 288, 3}}, "Okänd", 0, 0, 0, ""},
        {"height above 2048", {{720, 2064, 3}}, "Okänd", 0, 0, 0, ""},
        {"marker bit clear", {{720, 576, 3, false}}, "Okänd", 0, 0, 0, ""},
        {"bad size, then rate 0", {{720, 8, 3}, {720, 480, 0}}, "Okänd", 720, 480, 0, ""},
        {"rate 0, then bad size", {{720, 480, 0}, {720, 8, 3}}, "Okänd", 0, 0, 0, ""},
        {"second valid header ignored", {{720, 480, 4}, {352, 288, 3}}, "MPEG Video", 720, 480, 29.97, "720 X 480"},
        {"1080 lines", {{1920, 1080, 4}}, "MPEG Video", 1920, 1080, 29.97, "1920 X 1080"},
        {"height not a multiple of 8", {{1920, 1084, 3}}, "Okänd", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        Bytes b;
        for (const Huvud& h : c.huvuden) {
            sekvenshuvud(b, h);
            fyll(b, 20);
        }
        fyll(b, 40);
        const Utfall u = skanna(b);
        EXPECT_EQ(u.info.Codec, c.codec) << c.namn;
        EXPECT_EQ(u.info.Bredd, c.bredd) << c.namn;
        EXPECT_EQ(u.info.Hojd, c.hojd) << c.namn;
        EXPECT_EQ(u.info.Fps, c.fps) << c.namn;
        EXPECT_EQ(u.rad[1], c.codec == "MPEG Video" ? "MPEG Video" : "Kollar...") << c.namn;
        EXPECT_EQ(u.rad[2], c.upplosning) << c.namn;
        jamfor(u, referens(b, true), c.namn);
    }
}

TEST_F(MpegScannerTest, PicturesGiveTheRunningTime)
{
    // 25 pictures in each 512-byte block, none in a block's untested tail.
    Bytes b;
    sekvenshuvud(b, {720, 576, 3});
    int bilder = 0;
    for (std::size_t block = 0; bilder < 2500; ++block) {
        for (std::size_t off = 20; off < 500 && bilder < 2500; off += 20, ++bilder) {
            fyllTill(b, block * 512 + off);
            bild(b);
        }
        fyll(b, 512 - b.size() % 512);
    }
    const Utfall u = skanna(b);
    EXPECT_EQ(u.info.Frames, 2500);
    EXPECT_EQ(u.info.Langd, 100);
    EXPECT_EQ(u.rad[3], "");
    // The length column grew while the scan ran.
    EXPECT_EQ(u.langd.front(), "00:00:00");
    EXPECT_EQ(u.langd[u.langd.size() - 2], "00:01:40");
    EXPECT_NE(std::find(u.langd.begin(), u.langd.end(), "00:00:50"), u.langd.end());
    jamfor(u, referens(b, true), "2500 pictures");
}

TEST_F(MpegScannerTest, OptionUntickedStopsAtTheFirstHeader)
{
    Bytes b;
    fyll(b, 600);
    bild(b); // counted: it comes before the header
    fyllTill(b, 1024 + 100);
    sekvenshuvud(b, {352, 288, 3});
    bild(b); // same block, after the header: not reached
    fyll(b, 3000);
    bild(b);
    fyll(b, 100);
    const Utfall u = skanna(b, false);
    EXPECT_EQ(u.info.Codec, "MPEG Video");
    EXPECT_EQ(u.info.Frames, 1);
    EXPECT_EQ(u.info.Langd, 0);
    EXPECT_EQ(u.rad[3], "");
    // Two blocks with events after them; the third holds the header.
    EXPECT_EQ(u.matare, (std::vector<std::int64_t>{512, 1024}));
    jamfor(u, referens(b, false), "unticked");
}

TEST_F(MpegScannerTest, ShortAndEmptyFiles)
{
    const Utfall kort = skanna(Bytes{0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02});
    EXPECT_EQ(kort.info.Codec, "Okänd");
    EXPECT_EQ(kort.rad[1], "Kollar...");
    EXPECT_EQ(kort.matare, (std::vector<std::int64_t>{6, 6}));
    jamfor(kort, referens(Bytes{0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02}, true), "six bytes");
    // The reference itself must cope with a film of no bytes at all.
    jamfor(skanna(Bytes{}), referens(Bytes{}, true), "no bytes");

    std::vector<std::string> rubriker;
    std::vector<bool> text;
    headless::reset();
    headless::setProcessMessagesHook([&] {
        rubriker.push_back(form_->caption());
        text.push_back(form_->Status.showText());
    });
    form_->Status.setMaxValue(500);
    const MpegSkanning tom = KorMpegSkanning(*form_, skriv({}, "tom.mpg"));
    EXPECT_EQ(tom.info.Codec, "Okänd");
    EXPECT_EQ(rubriker, (std::vector<std::string>{"Klippvy 0.2"}));
    EXPECT_EQ(text, (std::vector<bool>{false}));
    EXPECT_EQ(form_->Status.maxValue(), 500);
    EXPECT_EQ(headless::processMessagesCalls(), 1);
    expectAtRest();
}

TEST_F(MpegScannerTest, EscapeEndsTheScan)
{
    Bytes b;
    fyll(b, 2000);
    bild(b);
    fyllTill(b, 4096 + 64);
    sekvenshuvud(b, {});
    fyll(b, 100);
    bild(b);
    fyll(b, 8000);

    const Utfall fore = skanna(b, true, {{2, Handelse::Escape}});
    EXPECT_EQ(fore.info.Codec, "Okänd [Avbruten kontroll]");
    EXPECT_EQ(fore.rad[3], "Avbruten");
    EXPECT_EQ(fore.info.Langd, 0);
    // The block read after the key press is looked at, position 0 only.
    EXPECT_EQ(fore.matare, (std::vector<std::int64_t>{512, 1024}));
    jamfor(fore, referens(b, true, {{2, Handelse::Escape}}), "escape before the header");

    const Utfall efter = skanna(b, true, {{10, Handelse::Escape}});
    EXPECT_EQ(efter.info.Codec, "MPEG Video");
    EXPECT_EQ(efter.rad[1], "MPEG Video");
    EXPECT_EQ(efter.rad[3], "Avbruten");
    EXPECT_EQ(efter.info.Langd, 0);
    EXPECT_EQ(efter.info.Frames, 2);
    jamfor(efter, referens(b, true, {{10, Handelse::Escape}}), "escape after the header");

    // Escape with no scan running is forgotten; the next scan is whole.
    form_->FormKeyDown(platform::keys::Escape);
    EXPECT_FALSE(form_->Avbryt);
    const Utfall hel = skanna(b);
    EXPECT_EQ(hel.rad[3], "");
    EXPECT_EQ(hel.info.Frames, 2);
}

TEST_F(MpegScannerTest, HeaderAtTheStartOfTheBlockAfterEscapeIsStillTaken)
{
    Bytes b;
    fyll(b, 512);
    sekvenshuvud(b, {352, 576, 6});
    fyll(b, 600);
    const Utfall u = skanna(b, true, {{1, Handelse::Escape}});
    EXPECT_EQ(u.info.Codec, "MPEG Video");
    EXPECT_EQ(u.info.Fps, 50.0);
    EXPECT_EQ(u.rad[2], "352 X 576");
    EXPECT_EQ(u.rad[3], "Avbruten");
    jamfor(u, referens(b, true, {{1, Handelse::Escape}}), "header after escape");
}

TEST_F(MpegScannerTest, FilmStillBeingWrittenIsReadAsItGrows)
{
    // The film grows while its first block is handled: the short block at
    // its old end is read again with what was written, so the later blocks
    // lie where 512-byte reads put them.
    Bytes b;
    sekvenshuvud(b, {});
    fyllTill(b, 600);
    Bytes mer;
    fyll(mer, 500);
    bild(mer);
    fyllTill(mer, 1000);
    struct Case {
        std::size_t lasstorlek;
        HelperSetting helpers;
    };
    for (const Case c : {Case{0, kAlone}, Case{512, kAlone}, Case{4096, kAlone}, Case{0, {1, 512}}, Case{0, {2, 4096}}}) {
        const std::size_t lasstorlek = c.lasstorlek;
        setMpegReadSizeForTesting(lasstorlek);
        useHelpers(c.helpers);
        const std::string namn = "reads of " + std::to_string(lasstorlek) + ", " + describe(c.helpers);
        const std::vector<Handelse> vaxer = {{1, Handelse::Vaxer, mer}};
        const Utfall u = skanna(b, true, vaxer);
        EXPECT_EQ(u.matare, (std::vector<std::int64_t>{512, 1024, 1536, 1600, 1600})) << namn;
        EXPECT_EQ(u.info.Frames, 1) << namn;
        jamfor(u, referens(b, true, vaxer), namn);
    }
    setMpegReadSizeForTesting(0);
}

TEST_F(MpegScannerTest, UnopenableFileRunsOnlyTheClosingSteps)
{
    const std::filesystem::path mapp = dir().path() / "mapp.mpg";
    std::filesystem::create_directory(mapp);
    for (const std::string& path : {mapp.string(), dir().file("finns-inte.mpg")}) {
        const Utfall u = skanna(path);
        EXPECT_EQ(u.info.Codec, "Okänd") << path;
        EXPECT_EQ(u.rad[1], "Kollar...") << path;
        EXPECT_EQ(u.rad[3], "") << path;
        EXPECT_FALSE(u.fel) << path;
        EXPECT_TRUE(u.matare.empty()) << path;
    }
}

TEST_F(MpegScannerTest, ReadErrorEndsTheScanCleanlyAndIsReported)
{
    Bytes b;
    sekvenshuvud(b, {});
    for (int i = 0; i < 400; ++i) {
        fyll(b, 100);
        bild(b);
    }
    struct Case {
        std::int64_t fel;
        std::size_t lasstorlek;
        HelperSetting helpers;
    };
    for (const Case c : {Case{20000, 0, kAlone}, Case{20000, 512, kAlone}, Case{20000, 5000, kAlone},
                         Case{3, 0, kAlone}, Case{511, 512, kAlone}, Case{20000, 0, {2, 4096}},
                         Case{3, 0, {1, 512}}, Case{511, 0, {3, 1536}}, Case{43000, 0, {2, 1536}}}) {
        setMpegReadSizeForTesting(c.lasstorlek);
        useHelpers(c.helpers);
        Utfall u;
        {
            MinnesFiler filer(b, c.fel);
            u = skanna("minne.mpg");
        }
        const std::string namn = "error at " + std::to_string(c.fel) + ", reads of " + std::to_string(c.lasstorlek) +
                                 ", " + describe(c.helpers);
        EXPECT_TRUE(u.fel) << namn;
        EXPECT_EQ(u.rad[3], "Avbruten") << namn;
        jamfor(u, referens(b, true, {}, c.fel), namn);
    }
    setMpegReadSizeForTesting(0);
    setMpegHelpersForTesting(0, 0, 0);
    // The next scan is not affected.
    const Utfall hel = skanna(b);
    EXPECT_FALSE(hel.fel);
    EXPECT_EQ(hel.rad[3], "");
    jamfor(hel, referens(b, true), "after the error");
}

// Helper threads read and search the film in chunks; a chunk they could not
// read is read by the scan itself, which raises the error only if it lasts.
// Escape leaves what lies beyond the chunks already taken unread.
TEST_F(MpegScannerTest, HelperThreadsReadAheadAndGiveWayOnFailureAndEscape)
{
    Bytes b;
    sekvenshuvud(b, {});
    for (int i = 0; i < 4000; ++i) {
        fyll(b, 250);
        bild(b);
    }
    const Utfall hel = referens(b, true);
    for (const HelperSetting& h : kHelperSettings) {
        useHelpers(h);
        for (const std::int64_t fel : {std::int64_t(-1), std::int64_t(0), std::int64_t(5000), std::int64_t(700000)}) {
            const std::string namn = describe(h) + ", helpers fail at " + std::to_string(fel);
            MinnesFiler filer(b, fel, true);
            jamfor(skanna("minne.mpg"), hel, namn);
            EXPECT_GT(filer.readsAtPositions(), 0) << namn;
        }
    }

    // Chunks of 4 KiB in a film of a thousand: Escape in the second round.
    const HelperSetting small{3, 4096};
    useHelpers(small);
    const std::vector<Handelse> escape{{2, Handelse::Escape}};
    MinnesFiler filer(b);
    jamfor(skanna("minne.mpg", true, escape), referens(b, true, escape), "escape");
    EXPECT_GT(filer.readsAtPositions(), 0);
    // At most a chunk ahead for each helper, and the two the walk holds.
    EXPECT_LE(filer.readsAtPositions(), static_cast<int>(2 * small.helpers + 2));
}

TEST_F(MpegScannerTest, GaugeCountsBeyondFourGigabytes)
{
    // A file of 5 GiB of 0xFF bytes, left after two blocks by Escape.
    class StorFil final : public platform::FileSource {
    public:
        std::size_t read(void* buffer, std::size_t count) override
        {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), size() - pos_));
            std::memset(buffer, 0xFF, n);
            pos_ += static_cast<std::int64_t>(n);
            return n;
        }
        void seek(std::int64_t position) override { pos_ = position; }
        std::int64_t position() override { return pos_; }
        std::int64_t size() override { return std::int64_t(5) << 30; }

    private:
        std::int64_t pos_ = 0;
    };
    platform::setFileOpenerForTesting([](const std::string&) { return std::make_unique<StorFil>(); });
    std::vector<std::int64_t> max;
    headless::reset();
    headless::atProcessMessagesCall(2, [this] { form_->FormKeyDown(platform::keys::Escape); });
    headless::setProcessMessagesHook([&] { max.push_back(form_->Status.maxValue()); });
    const MpegSkanning s = KorMpegSkanning(*form_, "stor.mpg");
    EXPECT_EQ(max, (std::vector<std::int64_t>{std::int64_t(5) << 30, std::int64_t(5) << 30}));
    EXPECT_EQ(s.underposter[3], "Avbruten");
    expectAtRest();
}

// ---- The scanner against the block-by-block yardstick ----

namespace {

struct Fall {
    std::string namn;
    Bytes data;
};

// Streams crafted around the block edges: start codes across a boundary, in
// a block's last twelve bytes, after three zero bytes at a block's end, back
// to back, and inside the twelve bytes of a header.
std::vector<Fall> konstrueradeFall()
{
    std::vector<Fall> fall;
    const auto lagg = [&](std::string namn, auto bygg) {
        Bytes b;
        bygg(b);
        fall.push_back({std::move(namn), std::move(b)});
    };
    std::vector<std::size_t> ecken;
    for (std::size_t off = 480; off < 520; ++off) {
        ecken.push_back(off);
        ecken.push_back(off + 512);
    }
    for (const std::size_t off : ecken) {
        lagg("picture at " + std::to_string(off), [&](Bytes& b) {
            sekvenshuvud(b, {});
            fyllTill(b, off);
            bild(b);
            fyll(b, 700);
        });
        lagg("header at " + std::to_string(off), [&](Bytes& b) {
            bild(b);
            fyllTill(b, off);
            sekvenshuvud(b, {});
            fyll(b, 700);
        });
        lagg("zeros to 512 and code at " + std::to_string(off), [&](Bytes& b) {
            sekvenshuvud(b, {});
            fyllTill(b, off);
            fyll(b, 512 > off ? 512 - off : 0, 0x00);
            b.push_back(0x01);
            b.push_back(0x00);
            fyll(b, 700);
        });
    }
    lagg("pictures back to back", [](Bytes& b) {
        sekvenshuvud(b, {});
        for (int i = 0; i < 300; ++i) {
            const std::uint8_t kod[4] = {0, 0, 1, 0};
            b.insert(b.end(), kod, kod + 4);
        }
    });
    lagg("headers back to back", [](Bytes& b) {
        for (int i = 0; i < 100; ++i)
            sekvenshuvud(b, {720, 576, i % 2 == 0 ? 0 : 3});
    });
    lagg("picture code inside the header's bytes", [](Bytes& b) {
        sekvenshuvud(b, {});
        b.resize(b.size() - 4);
        bild(b);
        bild(b);
        fyll(b, 100);
    });
    lagg("zero runs", [](Bytes& b) {
        for (int i = 0; i < 12; ++i) {
            fyll(b, 509 + static_cast<std::size_t>(i), 0x00);
            bild(b);
        }
        sekvenshuvud(b, {});
        fyll(b, 1500, 0x00);
        b.push_back(1);
        b.push_back(0);
    });
    lagg("all zeros", [](Bytes& b) { fyll(b, 5000, 0x00); });
    lagg("one block of zeros", [](Bytes& b) { fyll(b, 512, 0x00); });
    lagg("zeros, last 3 bytes", [](Bytes& b) {
        fyll(b, 509);
        fyll(b, 3, 0x00);
    });
    for (std::size_t n : {7u, 12u, 13u, 24u, 25u, 511u, 512u, 513u, 524u, 525u, 1024u}) {
        lagg("header and " + std::to_string(n) + " bytes", [n](Bytes& b) {
            Bytes h;
            bild(h);
            sekvenshuvud(h, {});
            while (b.size() < n)
                b.push_back(h[b.size() % h.size()]);
        });
    }
    return fall;
}

// Random streams dense with start codes: pictures, headers valid and not,
// other codes, stray 00 00 01, zero runs and random bytes.
Bytes slumpstrom(std::mt19937& rng, std::size_t langd)
{
    const auto slump = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const bool nollor = slump(4) == 0; // mostly zero bytes: many blocks end in 00 00 00
    Bytes b;
    while (b.size() < langd) {
        switch (slump(9)) {
        case 0:
            bild(b);
            break;
        case 1: {
            const int storlekar[] = {352, 720, 16, 2048, 360, 0, 2064, 240};
            sekvenshuvud(b, {storlekar[slump(8)], storlekar[slump(8)], slump(16), slump(4) != 0});
            break;
        }
        case 2: {
            const std::uint8_t kod[4] = {0, 0, 1, static_cast<std::uint8_t>(slump(3) == 0 ? 0xB3 : rng())};
            b.insert(b.end(), kod, kod + 1 + slump(4));
            break;
        }
        case 3:
            fyll(b, static_cast<std::size_t>(1 + slump(20)), 0x00);
            break;
        default: {
            const int n = 1 + slump(nollor ? 8 : 60);
            for (int i = 0; i < n; ++i)
                b.push_back(nollor && slump(3) != 0 ? 0 : static_cast<std::uint8_t>(rng()));
        }
        }
    }
    b.resize(langd);
    return b;
}

} // namespace

// Every build of the search, reads that cut the blocks anywhere, and event
// rounds after every block or only some.
TEST_F(MpegScannerTest, MatchesBlockByBlockScanOnCraftedStreams)
{
    const std::vector<Fall> fall = konstrueradeFall();
    std::vector<HelperSetting> helpers{kAlone};
    helpers.insert(helpers.end(), std::begin(kHelperSettings), std::end(kHelperSettings));
    for (const HelperSetting& h : helpers) {
        useHelpers(h);
        for (const mpegscan::Search sok : mpegscan::availableSearches()) {
            mpegscan::useSearchForTesting(sok);
            // With helpers the reads' size matters only at the file's end.
            for (const std::size_t lasstorlek : {std::size_t(0), std::size_t(512), std::size_t(700)}) {
                if (h.helpers != 0 && lasstorlek == 512)
                    continue;
                setMpegReadSizeForTesting(lasstorlek);
                for (const int rundor : {1, 3}) {
                    setMpegEventRoundsForTesting(static_cast<std::size_t>(rundor));
                    for (const Fall& f : fall) {
                        const std::string namn = f.namn + ", " + mpegscan::searchName(sok) + ", reads of " +
                                                 std::to_string(lasstorlek) + ", rounds every " +
                                                 std::to_string(rundor) + ", " + describe(h);
                        MinnesFiler filer(f.data);
                        jamfor(skanna("minne.mpg", true), referens(f.data, true, {}, -1, rundor), namn);
                        jamfor(skanna("minne.mpg", false), referens(f.data, false, {}, -1, rundor),
                               namn + ", unticked");
                    }
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

// Start codes on every side of the seams between large reads (16 KiB and
// the normal 1 MiB), with the blocks in line with the reads or shifted by
// step backs, and a first sequence header only after the first megabyte.
TEST_F(MpegScannerTest, MatchesBlockByBlockScanAcrossReadSeams)
{
    const std::size_t kMiB = std::size_t(1) << 20;
    for (const mpegscan::Search sok : mpegscan::availableSearches()) {
        mpegscan::useSearchForTesting(sok);
        for (const std::size_t saum : {std::size_t(16384), kMiB}) {
            setMpegReadSizeForTesting(saum == kMiB ? 0 : saum);
            // The seams between the helpers' chunks lie where those between reads do.
            for (const HelperSetting& h : {kAlone, HelperSetting{2, saum}})
            for (const int steg : {0, 5}) {
                useHelpers(h);
                for (int off = -16; off <= 16; ++off) {
                    Bytes b;
                    bild(b);
                    // Each zero-tailed block moves the blocks after it 3 bytes back.
                    for (std::size_t k = 1; k <= static_cast<std::size_t>(steg); ++k) {
                        fyllTill(b, 509 * k);
                        fyll(b, 3, 0x00);
                    }
                    // Before a megabyte's seam only a header with no rate: the
                    // one after the picture is the first taken.
                    fyllTill(b, saum - 40);
                    sekvenshuvud(b, {720, 576, saum == kMiB ? 0 : 3});
                    fyllTill(b, static_cast<std::size_t>(static_cast<long>(saum) + off));
                    bild(b);
                    if (off % 4 == 0)
                        sekvenshuvud(b, {1920, 1080, 4});
                    fyllTill(b, saum + 600 + static_cast<std::size_t>(off + 16) * 7);
                    fyll(b, 3, 0x00);
                    b.push_back(0x01);
                    b.push_back(0x00);
                    fyll(b, 9);

                    const std::string namn = std::string(mpegscan::searchName(sok)) + ", seam " +
                                             std::to_string(saum) + ", step backs " + std::to_string(steg) +
                                             ", picture at " + std::to_string(off) + ", " + describe(h);
                    MinnesFiler filer(b);
                    jamfor(skanna("minne.mpg", true), referens(b, true), namn);
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

TEST_F(MpegScannerTest, MatchesBlockByBlockScanOnRandomStreams)
{
    std::mt19937 rng(20240601);
    const std::size_t lasstorlekar[] = {0, 512, 513, 600, 1000, 1537, 4096, 16384};
    const std::vector<mpegscan::Search> sokningar = mpegscan::availableSearches();
    for (int i = 0; i < 1500; ++i) {
        const std::size_t langd = i % 100 == 0 ? 200000 + rng() % 2000000 : rng() % 6000;
        const Bytes data = slumpstrom(rng, langd);
        const bool cmpeg = rng() % 4 != 0;
        const int rundor = rng() % 3 == 0 ? 1 + static_cast<int>(rng() % 200) : 1;
        const int block = static_cast<int>(langd / 512) / rundor + 2;
        std::vector<Handelse> handelser;
        if (rng() % 3 == 0)
            handelser.push_back({1 + static_cast<int>(rng() % static_cast<unsigned>(block)), Handelse::Escape});
        if (rng() % 6 == 0)
            handelser.push_back({1 + static_cast<int>(rng() % static_cast<unsigned>(block)), Handelse::AvmarkeraCmpeg});
        const std::int64_t fel = rng() % 8 == 0 ? static_cast<std::int64_t>(rng() % (langd + 1)) : -1;
        const std::size_t lasstorlek = lasstorlekar[rng() % std::size(lasstorlekar)];
        const mpegscan::Search sok = sokningar[rng() % sokningar.size()];
        const HelperSetting h = rng() % 3 == 0 ? kAlone : kHelperSettings[rng() % std::size(kHelperSettings)];

        useHelpers(h);
        setMpegReadSizeForTesting(lasstorlek);
        setMpegEventRoundsForTesting(static_cast<std::size_t>(rundor));
        mpegscan::useSearchForTesting(sok);
        MinnesFiler filer(data, fel);
        const Utfall u = skanna("minne.mpg", cmpeg, handelser);
        jamfor(u, referens(data, cmpeg, handelser, fel, rundor),
               "stream " + std::to_string(i) + " of " + std::to_string(langd) + " bytes, " +
                   mpegscan::searchName(sok) + ", rounds every " + std::to_string(rundor) + ", " + describe(h));
        if (HasFailure())
            break;
    }
}

// With rounds by the clock, what the scan finds is what one round per block
// finds; only how often the window is brought up to date differs.
TEST_F(MpegScannerTest, RoundsByTheClockFindTheSame)
{
    std::mt19937 rng(7);
    setMpegEventRoundsForTesting(0);
    for (int i = 0; i < 6; ++i) {
        const Bytes data = slumpstrom(rng, 300000 + rng() % 3000000);
        MinnesFiler filer(data);
        for (const bool cmpeg : {true, false}) {
            const Utfall u = skanna("minne.mpg", cmpeg);
            const Utfall e = referens(data, cmpeg);
            EXPECT_EQ(u.info.Codec, e.info.Codec) << i;
            EXPECT_EQ(u.info.Frames, e.info.Frames) << i;
            EXPECT_EQ(u.info.Langd, e.info.Langd) << i;
            EXPECT_EQ(u.rad, e.rad) << i;
            EXPECT_LE(u.matare.size(), e.matare.size()) << i;
            for (std::size_t k = 0; k < u.matare.size(); ++k)
                EXPECT_NE(std::find(e.matare.begin(), e.matare.end(), u.matare[k]), e.matare.end()) << i;
        }
    }
}

// Real streams made by tools/make_mpeg_fixtures.sh. The pictures counted
// are this scan's estimate, not the streams' true counts (50, 40, 15, 40).
TEST_F(MpegScannerTest, RealStreams)
{
    struct Case {
        const char* fil;
        int bredd, hojd;
        double fps;
        int frames;
    };
    const Case cases[] = {
        {"mpeg1_352x288_25.m1v", 352, 288, 25, 49},
        {"mpeg1_320x240_2997.mpg", 320, 240, 29.97, 38},
        {"mpeg2_720x576_25.mpg", 720, 576, 25, 15},
        {"vcd_352x240_23976.dat", 352, 240, 23.976, 41},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(KLIPPVY_FIXTURES) + "/" + c.fil;
        const std::string text = testsupport::readFile(path);
        ASSERT_FALSE(text.empty()) << path;
        const Bytes data(text.begin(), text.end());
        const Utfall u = skanna(path);
        EXPECT_EQ(u.info.Codec, "MPEG Video") << c.fil;
        EXPECT_EQ(u.info.Bredd, c.bredd) << c.fil;
        EXPECT_EQ(u.info.Hojd, c.hojd) << c.fil;
        EXPECT_EQ(u.info.Fps, c.fps) << c.fil;
        EXPECT_EQ(u.info.Frames, c.frames) << c.fil;
        jamfor(u, referens(data, true), c.fil);
    }
}

// Every fixture, MPEG or not, with every build of the search.
TEST_F(MpegScannerTest, MatchesBlockByBlockScanOnEveryFixture)
{
    for (const auto& entry : std::filesystem::directory_iterator(KLIPPVY_FIXTURES)) {
        const std::string text = testsupport::readFile(entry.path().string());
        const Bytes data(text.begin(), text.end());
        for (const HelperSetting& h : {kAlone, HelperSetting{2, 4096}})
        for (const mpegscan::Search sok : mpegscan::availableSearches()) {
            useHelpers(h);
            mpegscan::useSearchForTesting(sok);
            const std::string namn =
                entry.path().filename().string() + ", " + mpegscan::searchName(sok) + ", " + describe(h);
            jamfor(skanna(entry.path().string(), true), referens(data, true), namn);
            jamfor(skanna(entry.path().string(), false), referens(data, false), namn + ", unticked");
        }
    }
}
