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
#include "failing_allocation.h"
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
using mpegreference::Bytes;
using mpegreference::Event;
using mpegreference::reference;
using mpegreference::Outcome;

namespace {

const std::string kCaptionDuringScan =
    "Klippvy 0.2 Avbryt kontrollen på den aktuella filen med ESCape-tangenten!";

// ---- Streams built byte by byte ----

struct SequenceHeader {
    int width = 720;
    int height = 576;
    int code = 3;
    bool markers = true;
};

void sequenceHeader(Bytes& b, SequenceHeader h)
{
    const std::uint8_t bytes[12] = {
        0x00, 0x00, 0x01, 0xB3,
        std::uint8_t(h.width >> 4),
        std::uint8_t((h.width & 0x0F) << 4 | (h.height >> 8 & 0x0F)),
        std::uint8_t(h.height & 0xFF),
        std::uint8_t(0x10 | h.code),         // aspect ratio 1, rate code
        0x12, 0x34,                         // bit rate
        std::uint8_t(h.markers ? 0xE5 : 0xC5), // bit rate low bits, marker 0x20, buffer size
        0x80,
    };
    b.insert(b.end(), bytes, bytes + 12);
}

void picture(Bytes& b)
{
    const std::uint8_t bytes[8] = {0x00, 0x00, 0x01, 0x00, 0x0F, 0xFF, 0xF8, 0x00};
    b.insert(b.end(), bytes, bytes + 8);
}

void fill(Bytes& b, std::size_t n, std::uint8_t v = 0xFF)
{
    b.insert(b.end(), n, v);
}

// Fills with 0xFF up to the file position pos.
void fillTo(Bytes& b, std::size_t pos)
{
    ASSERT_LE(b.size(), pos);
    b.resize(pos, 0xFF);
}

// ---- Files in memory, optionally with a bad spot ----

// What the files in memory were asked for.
struct ReadCounts {
    std::atomic<int> atPositions{0}; // reads at a position, by helper threads
};

class MemoryFile final : public platform::FileSource {
public:
    MemoryFile(std::shared_ptr<const Bytes> data, std::int64_t error, bool failsOnlyAtPositions,
              std::shared_ptr<ReadCounts> counts)
        : data_(std::move(data)), error_(error), failsOnlyAtPositions_(failsOnlyAtPositions), counts_(std::move(counts))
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
        if (mayFail && error_ >= 0 && from <= error_ && error_ < end)
            throw platform::Error("Kan inte läsa filen: in- eller utmatningsfel");
        if (end <= from)
            return 0;
        std::memcpy(buffer, data_->data() + from, static_cast<std::size_t>(end - from));
        return static_cast<std::size_t>(end - from);
    }

    std::shared_ptr<const Bytes> data_;
    std::int64_t error_;
    bool failsOnlyAtPositions_;
    std::shared_ptr<ReadCounts> counts_;
    std::atomic<std::int64_t> pos_{0};
};

// Every file opened while it lives reads `data`; a read that touches byte
// `error` fails (only a read at a position, by a helper thread, when
// failsOnlyAtPositions).
class MemoryFiles {
public:
    explicit MemoryFiles(const Bytes& data, std::int64_t error = -1, bool failsOnlyAtPositions = false)
    {
        auto shared = std::make_shared<const Bytes>(data);
        auto counts = counts_;
        platform::setFileOpenerForTesting([shared, error, failsOnlyAtPositions, counts](const std::string&) {
            return std::make_unique<MemoryFile>(shared, error, failsOnlyAtPositions, counts);
        });
    }
    ~MemoryFiles() { platform::setFileOpenerForTesting({}); }
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;
    int readsAtPositions() const { return counts_->atPositions; }

private:
    std::shared_ptr<ReadCounts> counts_ = std::make_shared<ReadCounts>();
};

// ---- Helper threads ----

// How a film is read: on the scan's thread alone (helpers 0), or in chunks
// on helper threads from the first byte on, each read in pieces (0: the
// usual size, larger than these chunks).
struct HelperSetting {
    unsigned helpers;
    std::size_t chunk;
    std::size_t piece = 0;
};

const HelperSetting kAlone{0, 0};
const HelperSetting kHelperSettings[] = {
    {1, 512}, {2, 1536, 512}, {3, 4096, 1000}, {2, std::size_t(1) << 20}, {2, std::size_t(1) << 20, 4096}};

std::string describe(const HelperSetting& h)
{
    return h.helpers == 0 ? "alone"
                          : std::to_string(h.helpers) + " helpers, chunks of " + std::to_string(h.chunk) +
                                (h.piece == 0 ? "" : " in pieces of " + std::to_string(h.piece));
}

// ---- What a scan shows ----

void compare(const Outcome& a, const Outcome& b, const std::string& name)
{
    EXPECT_EQ(a.info.Codec, b.info.Codec) << name;
    EXPECT_EQ(a.info.Bredd, b.info.Bredd) << name;
    EXPECT_EQ(a.info.Hojd, b.info.Hojd) << name;
    EXPECT_EQ(a.info.Fps, b.info.Fps) << name;
    EXPECT_EQ(a.info.Frames, b.info.Frames) << name;
    EXPECT_EQ(a.info.Langd, b.info.Langd) << name;
    EXPECT_EQ(a.row, b.row) << name;
    EXPECT_EQ(a.feeds, b.feeds) << name;
    EXPECT_EQ(a.length, b.length) << name;
    EXPECT_EQ(a.error, b.error) << name;
}

} // namespace

class MpegScannerTest : public AppFixture {
protected:
    void SetUp() override { makeForm(); }
    void TearDown() override { platform::setFileOpenerForTesting({}); }

    // The settings of the window's scans.
    MpegScanSettings& settings() { return form_->mpegScanSettings; }
    void useHelpers(const HelperSetting& h) { settings() = helperSettings(settings(), h.helpers, h.chunk, h.piece); }
    // Reads of the given size on the scan's thread; 0: the usual size.
    void setReadSize(std::size_t bytes) { settings().readSize = bytes == 0 ? MpegScanSettings{}.readSize : bytes; }

    std::string write(const Bytes& data, const std::string& name = "film.mpg")
    {
        const std::string path = dir().file(name);
        testsupport::writeFile(path, std::string(data.begin(), data.end()));
        return path;
    }

    // Runs the scanner on the file at path, recording what each event round
    // sees; the events are injected as the user's key presses and clicks.
    Outcome scan(const std::string& path, bool cmpeg = true, const std::vector<Event>& events = {})
    {
        TAviForm& f = *form_;
        headless::reset();
        f.CMPEG.setChecked(cmpeg);
        for (const Event& h : events) {
            headless::atProcessMessagesCall(h.calls, [&f, h, path] {
                if (h.what == Event::Escape) {
                    f.userKeyDown(platform::keys::Escape);
                } else if (h.what == Event::UntickCmpeg) {
                    f.CMPEG.setChecked(false);
                } else {
                    std::FILE* appendFile = std::fopen(path.c_str(), "ab");
                    ASSERT_NE(appendFile, nullptr);
                    std::fwrite(h.more.data(), 1, h.more.size(), appendFile);
                    std::fclose(appendFile);
                }
            });
        }
        Outcome u;
        int row = -1;
        headless::setProcessMessagesHook([&] {
            u.feeds.push_back(f.Status.progress());
            u.length.push_back(f.FilmLista.subItem(row, 3));
        });
        row = f.FilmLista.addRow(path);
        f.FilmLista.addSubItem(row, "-");
        f.FilmLista.addSubItem(row, "Kollar...");
        for (int k = 2; k < 6; ++k)
            f.FilmLista.addSubItem(row, {});
        u.info.FilNamn = path;
        try {
            f.KollaMPEG(path, row, u.info);
        } catch (const platform::Error&) {
            u.error = true;
        }
        for (int k = 0; k < 6; ++k)
            u.row[static_cast<std::size_t>(k)] = f.FilmLista.subItem(row, k);
        headless::setProcessMessagesHook({});
        u.info.FilNamn.clear();
        expectAtRest();
        return u;
    }

    Outcome scan(const Bytes& data, bool cmpeg = true, const std::vector<Event>& events = {})
    {
        return scan(write(data), cmpeg, events);
    }

    // However a scan ended, it has to hand the form back idle. skanna calls this after each run,
    // so a flag left behind shows up at once and not as a strange result in the next scan.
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
    const std::tuple<int, int, int> sizes[] = {
        {720, 576, 3}, {16, 16, 3},    {2048, 2048, 3}, {0, 576, 2},   {720, 0, 1},
        {2064, 576, 2}, {720, 8, 1},   {17, 33, 0},     {-16, 16, 2},  {4096, 4080, 0},
        // Heights go by eights, so 1080-line pictures are taken; widths by sixteens.
        {1920, 1080, 3}, {1440, 1080, 3}, {1928, 1080, 2}, {720, 1084, 1}, {720, 2056, 1}, {720, 24, 3},
    };
    for (const auto& [w, h, r] : sizes)
        EXPECT_EQ(GiltigStorlek(w, h), r) << w << " x " << h;

    const double rates[16] = {0, 23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 0, 0, 0, 0, 0, 0, 0};
    for (int code = 0; code < 16; ++code)
        EXPECT_EQ(mpegFrameRate(code), rates[code]) << code;
}

TEST_F(MpegScannerTest, ValidHeaderGivesSizeRateAndRow)
{
    Bytes b;
    sequenceHeader(b, {});
    for (int i = 0; i < 10; ++i) {
        fill(b, 40);
        picture(b);
    }
    fill(b, 100);
    const std::string path = write(b);

    std::vector<std::string> captions;
    std::vector<bool> text;
    headless::setProcessMessagesHook([&] {
        captions.push_back(form_->caption());
        text.push_back(form_->Status.showText());
    });
    const MpegScan s = runMpegScan(*form_, path);
    EXPECT_EQ(s.info.Codec, "MPEG Video");
    EXPECT_EQ(s.info.Bredd, 720);
    EXPECT_EQ(s.info.Hojd, 576);
    EXPECT_EQ(s.info.Fps, 25.0);
    EXPECT_EQ(s.info.Frames, 10);
    EXPECT_EQ(s.info.Langd, 0);
    EXPECT_EQ(s.subItems, (std::vector<std::string>{"-", "MPEG Video", "720 X 576", "", "25.000", ""}));
    // Blocks of 512 and 80 bytes, then the read at the end.
    EXPECT_EQ(captions, std::vector<std::string>(3, kCaptionDuringScan));
    EXPECT_EQ(text, std::vector<bool>(3, true));
    EXPECT_EQ(form_->Status.maxValue(), static_cast<std::int64_t>(b.size()));
    expectAtRest();
}

TEST_F(MpegScannerTest, HeadersThatAreNotTaken)
{
    struct Case {
        const char* name;
        std::vector<SequenceHeader> headers;
        std::string codec;
        int width, height;
        double fps;
        std::string resolution;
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
        for (const SequenceHeader& h : c.headers) {
            sequenceHeader(b, h);
            fill(b, 20);
        }
        fill(b, 40);
        const Outcome u = scan(b);
        EXPECT_EQ(u.info.Codec, c.codec) << c.name;
        EXPECT_EQ(u.info.Bredd, c.width) << c.name;
        EXPECT_EQ(u.info.Hojd, c.height) << c.name;
        EXPECT_EQ(u.info.Fps, c.fps) << c.name;
        EXPECT_EQ(u.row[1], c.codec == "MPEG Video" ? "MPEG Video" : "Kollar...") << c.name;
        EXPECT_EQ(u.row[2], c.resolution) << c.name;
        compare(u, reference(b, true), c.name);
    }
}

TEST_F(MpegScannerTest, PicturesGiveTheRunningTime)
{
    // 25 pictures in each 512-byte block, none in a block's untested tail.
    Bytes b;
    sequenceHeader(b, {720, 576, 3});
    int pictures = 0;
    for (std::size_t block = 0; pictures < 2500; ++block) {
        for (std::size_t off = 20; off < 500 && pictures < 2500; off += 20, ++pictures) {
            fillTo(b, block * 512 + off);
            picture(b);
        }
        fill(b, 512 - b.size() % 512);
    }
    const Outcome u = scan(b);
    EXPECT_EQ(u.info.Frames, 2500);
    EXPECT_EQ(u.info.Langd, 100);
    EXPECT_EQ(u.row[3], "");
    // The length column grew while the scan ran.
    EXPECT_EQ(u.length.front(), "00:00:00");
    EXPECT_EQ(u.length[u.length.size() - 2], "00:01:40");
    EXPECT_NE(std::find(u.length.begin(), u.length.end(), "00:00:50"), u.length.end());
    compare(u, reference(b, true), "2500 pictures");
}

TEST_F(MpegScannerTest, OptionUntickedStopsAtTheFirstHeader)
{
    Bytes b;
    fill(b, 600);
    picture(b); // counted: it comes before the header
    fillTo(b, 1024 + 100);
    sequenceHeader(b, {352, 288, 3});
    picture(b); // same block, after the header: not reached
    fill(b, 3000);
    picture(b);
    fill(b, 100);
    const Outcome u = scan(b, false);
    EXPECT_EQ(u.info.Codec, "MPEG Video");
    EXPECT_EQ(u.info.Frames, 1);
    EXPECT_EQ(u.info.Langd, 0);
    EXPECT_EQ(u.row[3], "");
    // Two blocks with events after them; the third holds the header.
    EXPECT_EQ(u.feeds, (std::vector<std::int64_t>{512, 1024}));
    compare(u, reference(b, false), "unticked");
}

TEST_F(MpegScannerTest, ShortAndEmptyFiles)
{
    const Outcome shortFile = scan(Bytes{0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02});
    EXPECT_EQ(shortFile.info.Codec, "Okänd");
    EXPECT_EQ(shortFile.row[1], "Kollar...");
    EXPECT_EQ(shortFile.feeds, (std::vector<std::int64_t>{6, 6}));
    compare(shortFile, reference(Bytes{0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02}, true), "six bytes");
    // The reference itself must cope with a film of no bytes at all.
    compare(scan(Bytes{}), reference(Bytes{}, true), "no bytes");

    std::vector<std::string> captions;
    std::vector<bool> text;
    headless::reset();
    headless::setProcessMessagesHook([&] {
        captions.push_back(form_->caption());
        text.push_back(form_->Status.showText());
    });
    form_->Status.setMaxValue(500);
    const MpegScan emptyFilm = runMpegScan(*form_, write({}, "tom.mpg"));
    EXPECT_EQ(emptyFilm.info.Codec, "Okänd");
    EXPECT_EQ(captions, (std::vector<std::string>{"Klippvy 0.2"}));
    EXPECT_EQ(text, (std::vector<bool>{false}));
    EXPECT_EQ(form_->Status.maxValue(), 500);
    EXPECT_EQ(headless::processMessagesCalls(), 1);
    expectAtRest();
}

TEST_F(MpegScannerTest, EscapeEndsTheScan)
{
    Bytes b;
    fill(b, 2000);
    picture(b);
    fillTo(b, 4096 + 64);
    sequenceHeader(b, {});
    fill(b, 100);
    picture(b);
    fill(b, 8000);

    const Outcome fore = scan(b, true, {{2, Event::Escape}});
    EXPECT_EQ(fore.info.Codec, "Okänd [Avbruten kontroll]");
    EXPECT_EQ(fore.row[3], "Avbruten");
    EXPECT_EQ(fore.info.Langd, 0);
    // The block read after the key press is looked at, position 0 only.
    EXPECT_EQ(fore.feeds, (std::vector<std::int64_t>{512, 1024}));
    compare(fore, reference(b, true, {{2, Event::Escape}}), "escape before the header");

    const Outcome after = scan(b, true, {{10, Event::Escape}});
    EXPECT_EQ(after.info.Codec, "MPEG Video");
    EXPECT_EQ(after.row[1], "MPEG Video");
    EXPECT_EQ(after.row[3], "Avbruten");
    EXPECT_EQ(after.info.Langd, 0);
    EXPECT_EQ(after.info.Frames, 2);
    compare(after, reference(b, true, {{10, Event::Escape}}), "escape after the header");

    // Escape with no scan running is forgotten; the next scan is whole.
    form_->FormKeyDown(platform::keys::Escape);
    EXPECT_FALSE(form_->Avbryt);
    const Outcome whole = scan(b);
    EXPECT_EQ(whole.row[3], "");
    EXPECT_EQ(whole.info.Frames, 2);
}

TEST_F(MpegScannerTest, HeaderAtTheStartOfTheBlockAfterEscapeIsStillTaken)
{
    Bytes b;
    fill(b, 512);
    sequenceHeader(b, {352, 576, 6});
    fill(b, 600);
    const Outcome u = scan(b, true, {{1, Event::Escape}});
    EXPECT_EQ(u.info.Codec, "MPEG Video");
    EXPECT_EQ(u.info.Fps, 50.0);
    EXPECT_EQ(u.row[2], "352 X 576");
    EXPECT_EQ(u.row[3], "Avbruten");
    compare(u, reference(b, true, {{1, Event::Escape}}), "header after escape");
}

TEST_F(MpegScannerTest, FilmStillBeingWrittenIsReadAsItGrows)
{
    // The film grows while its first block is handled: the short block at
    // its old end is read again with what was written, so the later blocks
    // lie where 512-byte reads put them.
    Bytes b;
    sequenceHeader(b, {});
    fillTo(b, 600);
    Bytes more;
    fill(more, 500);
    picture(more);
    fillTo(more, 1000);
    struct Case {
        std::size_t readSize;
        HelperSetting helpers;
    };
    for (const Case c : {Case{0, kAlone}, Case{512, kAlone}, Case{4096, kAlone}, Case{0, {1, 512}}, Case{0, {2, 4096}}}) {
        const std::size_t readSize = c.readSize;
        setReadSize(readSize);
        useHelpers(c.helpers);
        const std::string name = "reads of " + std::to_string(readSize) + ", " + describe(c.helpers);
        const std::vector<Event> grows = {{1, Event::Grows, more}};
        const Outcome u = scan(b, true, grows);
        EXPECT_EQ(u.feeds, (std::vector<std::int64_t>{512, 1024, 1536, 1600, 1600})) << name;
        EXPECT_EQ(u.info.Frames, 1) << name;
        compare(u, reference(b, true, grows), name);
    }
    setReadSize(0);
}

TEST_F(MpegScannerTest, UnopenableFileRunsOnlyTheClosingSteps)
{
    const std::filesystem::path folder = dir().path() / "mapp.mpg";
    std::filesystem::create_directory(folder);
    for (const std::string& path : {folder.string(), dir().file("finns-inte.mpg")}) {
        const Outcome u = scan(path);
        EXPECT_EQ(u.info.Codec, "Okänd") << path;
        EXPECT_EQ(u.row[1], "Kollar...") << path;
        EXPECT_EQ(u.row[3], "") << path;
        EXPECT_FALSE(u.error) << path;
        EXPECT_TRUE(u.feeds.empty()) << path;
    }
}

TEST_F(MpegScannerTest, ReadErrorEndsTheScanCleanlyAndIsReported)
{
    Bytes b;
    sequenceHeader(b, {});
    for (int i = 0; i < 400; ++i) {
        fill(b, 100);
        picture(b);
    }
    struct Case {
        std::int64_t error;
        std::size_t readSize;
        HelperSetting helpers;
    };
    for (const Case c : {Case{20000, 0, kAlone}, Case{20000, 512, kAlone}, Case{20000, 5000, kAlone},
                         Case{3, 0, kAlone}, Case{511, 512, kAlone}, Case{20000, 0, {2, 4096}},
                         Case{3, 0, {1, 512}}, Case{511, 0, {3, 1536}}, Case{43000, 0, {2, 1536}}}) {
        setReadSize(c.readSize);
        useHelpers(c.helpers);
        Outcome u;
        {
            MemoryFiles files(b, c.error);
            u = scan("minne.mpg");
        }
        const std::string name = "error at " + std::to_string(c.error) + ", reads of " + std::to_string(c.readSize) +
                                 ", " + describe(c.helpers);
        EXPECT_TRUE(u.error) << name;
        EXPECT_EQ(u.row[3], "Avbruten") << name;
        compare(u, reference(b, true, {}, c.error), name);
    }
    setReadSize(0);
    useHelpers(kAlone);
    // The next scan is not affected.
    const Outcome whole = scan(b);
    EXPECT_FALSE(whole.error);
    EXPECT_EQ(whole.row[3], "");
    compare(whole, reference(b, true), "after the error");
}

// Helper threads read and search the film in chunks; a chunk they could not
// read is read by the scan itself, which raises the error only if it lasts.
// Escape leaves what lies beyond the chunks already taken unread.
TEST_F(MpegScannerTest, HelperThreadsReadAheadAndGiveWayOnFailureAndEscape)
{
    Bytes b;
    sequenceHeader(b, {});
    for (int i = 0; i < 4000; ++i) {
        fill(b, 250);
        picture(b);
    }
    const Outcome whole = reference(b, true);
    for (const HelperSetting& h : kHelperSettings) {
        useHelpers(h);
        for (const std::int64_t error : {std::int64_t(-1), std::int64_t(0), std::int64_t(5000), std::int64_t(700000)}) {
            const std::string name = describe(h) + ", helpers fail at " + std::to_string(error);
            MemoryFiles files(b, error, true);
            compare(scan("minne.mpg"), whole, name);
            EXPECT_GT(files.readsAtPositions(), 0) << name;
        }
    }

    // Chunks of 4 KiB in a film of a thousand: Escape in the second round.
    const HelperSetting small{3, 4096};
    useHelpers(small);
    const std::vector<Event> escape{{2, Event::Escape}};
    MemoryFiles files(b);
    compare(scan("minne.mpg", true, escape), reference(b, true, escape), "escape");
    EXPECT_GT(files.readsAtPositions(), 0);
    // At most a chunk ahead for each helper, and the two the walk holds.
    EXPECT_LE(files.readsAtPositions(), static_cast<int>(2 * small.helpers + 2));
}

// A helper keeps its buffer and its two lists of what it found from film to
// film. Memory that runs out between sizing the one list and the other
// fails that chunk only: the helper's next chunk, of this film or the
// next, sizes what is missing before it searches.
TEST_F(MpegScannerTest, AHelperWhoseMemoryRanOutReadsTheFilmsAfterWhole)
{
    Bytes b;
    sequenceHeader(b, {});
    for (int i = 0; i < 4000; ++i) {
        fill(b, 250, i % 4 == 0 ? 0x00 : 0xFF); // runs of zeros for the list of them
        picture(b);
    }
    const Outcome whole = reference(b, true);
    // Pieces larger than other tests' make the helper size its lists anew;
    // both lists are of one size, (piece + block + 13) entries.
    const std::size_t piece = (std::size_t(1) << 21) + 1000;
    useHelpers({1, 4096, piece});
    MemoryFiles files(b);
    testsupport::failAllocation((piece + mpegscan::kBlockSize + mpegscan::kHeaderBytes + 2) * sizeof(std::uint32_t), 1);
    compare(scan("minne.mpg"), whole, "memory ran out");
    EXPECT_TRUE(testsupport::allocationFailed());
    compare(scan("minne.mpg"), whole, "the film after");
}

TEST_F(MpegScannerTest, GaugeCountsBeyondFourGigabytes)
{
    // A file of 5 GiB of 0xFF bytes, left after two blocks by Escape.
    class LargeFile final : public platform::FileSource {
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
    platform::setFileOpenerForTesting([](const std::string&) { return std::make_unique<LargeFile>(); });
    std::vector<std::int64_t> max;
    headless::reset();
    headless::atProcessMessagesCall(2, [this] { form_->FormKeyDown(platform::keys::Escape); });
    headless::setProcessMessagesHook([&] { max.push_back(form_->Status.maxValue()); });
    const MpegScan s = runMpegScan(*form_, "stor.mpg");
    EXPECT_EQ(max, (std::vector<std::int64_t>{std::int64_t(5) << 30, std::int64_t(5) << 30}));
    EXPECT_EQ(s.subItems[3], "Avbruten");
    expectAtRest();
}

// ---- The scanner against the block-by-block yardstick ----

namespace {

struct ConstructedCase {
    std::string name;
    Bytes data;
};

// Streams crafted around the block edges: start codes across a boundary, in
// a block's last twelve bytes, after three zero bytes at a block's end, back
// to back, and inside the twelve bytes of a header.
std::vector<ConstructedCase> constructedCases()
{
    std::vector<ConstructedCase> constructed;
    const auto add = [&](std::string name, auto build) {
        Bytes b;
        build(b);
        constructed.push_back({std::move(name), std::move(b)});
    };
    std::vector<std::size_t> corners;
    for (std::size_t off = 480; off < 520; ++off) {
        corners.push_back(off);
        corners.push_back(off + 512);
    }
    for (const std::size_t off : corners) {
        add("picture at " + std::to_string(off), [&](Bytes& b) {
            sequenceHeader(b, {});
            fillTo(b, off);
            picture(b);
            fill(b, 700);
        });
        add("header at " + std::to_string(off), [&](Bytes& b) {
            picture(b);
            fillTo(b, off);
            sequenceHeader(b, {});
            fill(b, 700);
        });
        add("zeros to 512 and code at " + std::to_string(off), [&](Bytes& b) {
            sequenceHeader(b, {});
            fillTo(b, off);
            fill(b, 512 > off ? 512 - off : 0, 0x00);
            b.push_back(0x01);
            b.push_back(0x00);
            fill(b, 700);
        });
    }
    add("pictures back to back", [](Bytes& b) {
        sequenceHeader(b, {});
        for (int i = 0; i < 300; ++i) {
            const std::uint8_t code[4] = {0, 0, 1, 0};
            b.insert(b.end(), code, code + 4);
        }
    });
    add("headers back to back", [](Bytes& b) {
        for (int i = 0; i < 100; ++i)
            sequenceHeader(b, {720, 576, i % 2 == 0 ? 0 : 3});
    });
    add("picture code inside the header's bytes", [](Bytes& b) {
        sequenceHeader(b, {});
        b.resize(b.size() - 4);
        picture(b);
        picture(b);
        fill(b, 100);
    });
    add("zero runs", [](Bytes& b) {
        for (int i = 0; i < 12; ++i) {
            fill(b, 509 + static_cast<std::size_t>(i), 0x00);
            picture(b);
        }
        sequenceHeader(b, {});
        fill(b, 1500, 0x00);
        b.push_back(1);
        b.push_back(0);
    });
    // Stretches of blocks that test no code, of every length up to a few
    // dozen blocks, between pictures; zero runs in some of them make
    // blocks there end in 00 00 00.
    add("pictures blocks apart", [](Bytes& b) {
        sequenceHeader(b, {});
        for (std::size_t gap = 1; gap < 40; gap += 2) {
            fill(b, gap * 257);
            if (gap % 3 == 0)
                fill(b, 600 + gap, 0x00);
            fill(b, gap * 255);
            picture(b);
        }
        fill(b, 9000);
    });
    add("all zeros", [](Bytes& b) { fill(b, 5000, 0x00); });
    add("one block of zeros", [](Bytes& b) { fill(b, 512, 0x00); });
    add("zeros, last 3 bytes", [](Bytes& b) {
        fill(b, 509);
        fill(b, 3, 0x00);
    });
    for (std::size_t n : {7u, 12u, 13u, 24u, 25u, 511u, 512u, 513u, 524u, 525u, 1024u}) {
        add("header and " + std::to_string(n) + " bytes", [n](Bytes& b) {
            Bytes h;
            picture(h);
            sequenceHeader(h, {});
            while (b.size() < n)
                b.push_back(h[b.size() % h.size()]);
        });
    }
    return constructed;
}

// Random streams dense with start codes: pictures, headers valid and not,
// other codes, stray 00 00 01, zero runs and random bytes.
Bytes randomStream(std::mt19937& rng, std::size_t length)
{
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const bool zeros = pick(4) == 0; // mostly zero bytes: many blocks end in 00 00 00
    Bytes b;
    while (b.size() < length) {
        switch (pick(9)) {
        case 0:
            picture(b);
            break;
        case 1: {
            const int sizes[] = {352, 720, 16, 2048, 360, 0, 2064, 240};
            sequenceHeader(b, {sizes[pick(8)], sizes[pick(8)], pick(16), pick(4) != 0});
            break;
        }
        case 2: {
            const std::uint8_t code[4] = {0, 0, 1, static_cast<std::uint8_t>(pick(3) == 0 ? 0xB3 : rng())};
            b.insert(b.end(), code, code + 1 + pick(4));
            break;
        }
        case 3:
            fill(b, static_cast<std::size_t>(1 + pick(20)), 0x00);
            break;
        default: {
            const int n = 1 + pick(zeros ? 8 : 60);
            for (int i = 0; i < n; ++i)
                b.push_back(zeros && pick(3) != 0 ? 0 : static_cast<std::uint8_t>(rng()));
        }
        }
    }
    b.resize(length);
    return b;
}

} // namespace

// Every build of the search, reads that cut the blocks anywhere, and event
// rounds after every block, a few or many.
TEST_F(MpegScannerTest, MatchesBlockByBlockScanOnCraftedStreams)
{
    const std::vector<ConstructedCase> constructed = constructedCases();
    std::vector<HelperSetting> helpers{kAlone};
    helpers.insert(helpers.end(), std::begin(kHelperSettings), std::end(kHelperSettings));
    for (const HelperSetting& h : helpers) {
        useHelpers(h);
        for (const mpegscan::Search search : mpegscan::availableSearches()) {
            settings().search = search;
            // With helpers the reads' size matters only at the file's end.
            for (const std::size_t readSize : {std::size_t(0), std::size_t(512), std::size_t(700)}) {
                if (h.helpers != 0 && readSize == 512)
                    continue;
                setReadSize(readSize);
                for (const int rounds : {1, 3, 64}) {
                    settings().eventRoundsEvery = static_cast<std::size_t>(rounds);
                    for (const ConstructedCase& f : constructed) {
                        const std::string name = f.name + ", " + mpegscan::searchName(search) + ", reads of " +
                                                 std::to_string(readSize) + ", rounds every " +
                                                 std::to_string(rounds) + ", " + describe(h);
                        MemoryFiles files(f.data);
                        compare(scan("minne.mpg", true), reference(f.data, true, {}, -1, rounds), name);
                        compare(scan("minne.mpg", false), reference(f.data, false, {}, -1, rounds),
                               name + ", unticked");
                    }
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

// Start codes on every side of the seams between large reads (16 KiB, the
// normal size and 1 MiB), with the blocks in line with the reads or shifted
// by step backs, and a first sequence header only after the first megabyte.
TEST_F(MpegScannerTest, MatchesBlockByBlockScanAcrossReadSeams)
{
    const std::size_t kMiB = std::size_t(1) << 20;
    for (const mpegscan::Search search : mpegscan::availableSearches()) {
        settings().search = search;
        for (const std::size_t readSize : {std::size_t(16384), MpegScanSettings{}.readSize, kMiB}) {
            setReadSize(readSize);
            // The seams between the helpers' chunks, or between the pieces
            // they read, lie where those between reads do.
            for (const HelperSetting& h : {kAlone, HelperSetting{2, readSize}, HelperSetting{2, 2 * readSize, readSize / 2}})
            for (const int steps : {0, 5}) {
                useHelpers(h);
                for (int off = -16; off <= 16; ++off) {
                    Bytes b;
                    picture(b);
                    // Each zero-tailed block moves the blocks after it 3 bytes back.
                    for (std::size_t k = 1; k <= static_cast<std::size_t>(steps); ++k) {
                        fillTo(b, 509 * k);
                        fill(b, 3, 0x00);
                    }
                    // Before a megabyte's seam only a header with no rate: the
                    // one after the picture is the first taken.
                    fillTo(b, readSize - 40);
                    sequenceHeader(b, {720, 576, readSize == kMiB ? 0 : 3});
                    fillTo(b, static_cast<std::size_t>(static_cast<long>(readSize) + off));
                    picture(b);
                    if (off % 4 == 0)
                        sequenceHeader(b, {1920, 1080, 4});
                    fillTo(b, readSize + 600 + static_cast<std::size_t>(off + 16) * 7);
                    fill(b, 3, 0x00);
                    b.push_back(0x01);
                    b.push_back(0x00);
                    fill(b, 9);

                    const std::string name = std::string(mpegscan::searchName(search)) + ", seam " +
                                             std::to_string(readSize) + ", step backs " + std::to_string(steps) +
                                             ", picture at " + std::to_string(off) + ", " + describe(h);
                    MemoryFiles files(b);
                    compare(scan("minne.mpg", true), reference(b, true), name);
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
    const std::size_t readSizes[] = {0, 512, 513, 600, 1000, 1537, 4096, 16384};
    const std::vector<mpegscan::Search> searches = mpegscan::availableSearches();
    for (int i = 0; i < 1500; ++i) {
        const std::size_t length = i % 100 == 0 ? 200000 + rng() % 2000000 : rng() % 6000;
        const Bytes data = randomStream(rng, length);
        const bool cmpeg = rng() % 4 != 0;
        const int rounds = rng() % 3 == 0 ? 1 + static_cast<int>(rng() % 200) : 1;
        const int block = static_cast<int>(length / 512) / rounds + 2;
        std::vector<Event> events;
        if (rng() % 3 == 0)
            events.push_back({1 + static_cast<int>(rng() % static_cast<unsigned>(block)), Event::Escape});
        if (rng() % 6 == 0)
            events.push_back({1 + static_cast<int>(rng() % static_cast<unsigned>(block)), Event::UntickCmpeg});
        const std::int64_t error = rng() % 8 == 0 ? static_cast<std::int64_t>(rng() % (length + 1)) : -1;
        const std::size_t readSize = readSizes[rng() % std::size(readSizes)];
        const mpegscan::Search search = searches[rng() % searches.size()];
        const HelperSetting h = rng() % 3 == 0 ? kAlone : kHelperSettings[rng() % std::size(kHelperSettings)];

        useHelpers(h);
        setReadSize(readSize);
        settings().eventRoundsEvery = static_cast<std::size_t>(rounds);
        settings().search = search;
        MemoryFiles files(data, error);
        const Outcome u = scan("minne.mpg", cmpeg, events);
        compare(u, reference(data, cmpeg, events, error, rounds),
               "stream " + std::to_string(i) + " of " + std::to_string(length) + " bytes, " +
                   mpegscan::searchName(search) + ", rounds every " + std::to_string(rounds) + ", " + describe(h));
        if (HasFailure())
            break;
    }
}

// With rounds by the clock, what the scan finds is what one round per block
// finds; only how often the window is brought up to date differs.
TEST_F(MpegScannerTest, RoundsByTheClockFindTheSame)
{
    std::mt19937 rng(7);
    settings().eventRoundsEvery = 0;
    for (int i = 0; i < 6; ++i) {
        const Bytes data = randomStream(rng, 300000 + rng() % 3000000);
        MemoryFiles files(data);
        for (const bool cmpeg : {true, false}) {
            const Outcome u = scan("minne.mpg", cmpeg);
            const Outcome e = reference(data, cmpeg);
            EXPECT_EQ(u.info.Codec, e.info.Codec) << i;
            EXPECT_EQ(u.info.Frames, e.info.Frames) << i;
            EXPECT_EQ(u.info.Langd, e.info.Langd) << i;
            EXPECT_EQ(u.row, e.row) << i;
            EXPECT_LE(u.feeds.size(), e.feeds.size()) << i;
            for (std::size_t k = 0; k < u.feeds.size(); ++k)
                EXPECT_NE(std::find(e.feeds.begin(), e.feeds.end(), u.feeds[k]), e.feeds.end()) << i;
        }
    }
}

// Real streams made by tools/make_mpeg_fixtures.sh. The pictures counted
// are this scan's estimate, not the streams' true counts (50, 40, 15, 40).
TEST_F(MpegScannerTest, RealStreams)
{
    struct Case {
        const char* file;
        int width, height;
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
        const std::string path = std::string(KLIPPVY_FIXTURES) + "/" + c.file;
        const std::string text = testsupport::readFile(path);
        ASSERT_FALSE(text.empty()) << path;
        const Bytes data(text.begin(), text.end());
        const Outcome u = scan(path);
        EXPECT_EQ(u.info.Codec, "MPEG Video") << c.file;
        EXPECT_EQ(u.info.Bredd, c.width) << c.file;
        EXPECT_EQ(u.info.Hojd, c.height) << c.file;
        EXPECT_EQ(u.info.Fps, c.fps) << c.file;
        EXPECT_EQ(u.info.Frames, c.frames) << c.file;
        compare(u, reference(data, true), c.file);
    }
}

// Every fixture, MPEG or not, with every build of the search.
TEST_F(MpegScannerTest, MatchesBlockByBlockScanOnEveryFixture)
{
    for (const auto& entry : std::filesystem::directory_iterator(KLIPPVY_FIXTURES)) {
        const std::string text = testsupport::readFile(entry.path().string());
        const Bytes data(text.begin(), text.end());
        for (const HelperSetting& h : {kAlone, HelperSetting{2, 4096}})
        for (const mpegscan::Search search : mpegscan::availableSearches()) {
            useHelpers(h);
            settings().search = search;
            const std::string name =
                entry.path().filename().string() + ", " + mpegscan::searchName(search) + ", " + describe(h);
            compare(scan(entry.path().string(), true), reference(data, true), name);
            compare(scan(entry.path().string(), false), reference(data, false), name + ", unticked");
        }
    }
}
