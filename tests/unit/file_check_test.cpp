// The file check (size text, type decision, the row written from the
// record) and the check command's batches on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "avi_builder.h"
#include "platform/front/file_dialog.h"
#include "catalogue/codec_catalogue.h"
#include "inspect/file_check.h"
#include "platform/front/application.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"

namespace fs = std::filesystem;
namespace headless = platform::headless;
using platform::Application;

namespace {

// The one codec the form knows by name; a film with another code, such as ABCD, gets the text for
// an unknown one.
const char* const kCodecsDat = "[XVID]\nDesc=XviD MPEG-4\n";

struct Box {
    std::string caption;
    std::string text;
    bool operator==(const Box&) const = default;
};

// Lets a failed comparison of box lists print captions and texts instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << b.caption << ": " << b.text;
}

// Shared ground for the checks below: a form made on first use with the small catalogue above,
// helpers that check one path, and predicates for the busy state that the check command enters and
// must leave.
class FileCheckTest : public AppFixture {
protected:
    FileCheckTest() : lcAll_("LC_ALL", "C") {}

    // Made on the first call and handed back on later ones, so rows added by one case are still in
    // the list for the next.
    TAviForm& form()
    {
        if (!form_)
            makeForm(kCodecsDat);
        return *form_;
    }

    // Appends a row for the path and checks it.
    int checkRow(const std::string& path)
    {
        const int row = form().FilmLista.addRow(path);
        form().KollaFil(path, row);
        return row;
    }

    // Keeps only caption and text of the recorded boxes, in the order they were shown, so a whole
    // list can be compared at once.
    static std::vector<Box> shownBoxes()
    {
        std::vector<Box> out;
        for (const auto& b : headless::messageBoxes())
            out.push_back({b.caption, b.text});
        return out;
    }

    // Not the opposite of busy: with some menus enabled and others not, both give false, so a half
    // restored state fails whichever of the two is expected.
    static bool isAtRest(const TAviForm& f)
    {
        return f.Arkiv1.enabled() && f.Listan1.enabled() && f.Instllningar1.enabled() && f.Hjlp1.enabled() &&
               f.FilmLista.cursor() == platform::Cursor::Default;
    }
    static bool busy(const TAviForm& f)
    {
        return !f.Arkiv1.enabled() && !f.Listan1.enabled() && !f.Instllningar1.enabled() && !f.Hjlp1.enabled() &&
               f.FilmLista.cursor() == platform::Cursor::AppStart;
    }

private:
    testsupport::ScopedEnv lcAll_;
};

// Expected when a file named .avi turns out to hold MPEG video; its box is captioned Info.
std::string messageA(const std::string& path)
{
    return "Detta verkar som om \"" + path + "\" egentligen är en MPEG-fil!";
}

// The reverse case, AVI contents under an MPEG name; its box is captioned Formatfel.
std::string messageB(const std::string& path)
{
    return "Det verkar som om \"" + path + "\" egentligen är en AVI-fil!\r\nBara så att du vet!";
}

// Pads the given first bytes to the full size, so that the file is long enough for the signature
// tests. A head longer than size would be cut.
std::string withHead(std::string head, std::size_t size = 100, char fill = 'x')
{
    head.resize(size, fill);
    return head;
}

// Writes each case under its name, checks it, and compares codec text, running time and notices.
// The same bytes appear under several names, since both the extension and the contents take part
// in the decision.
TEST_F(FileCheckTest, TypeDecisionByExtensionAndFirstBytes)
{
    using avibuilder::build;
    avibuilder::Avi unknown;
    // Not in the catalogue. Under film.mpeg this gives the unknown codec text with the code in
    // brackets, and no notice, unlike a known codec under an MPEG name.
    unknown.videoCode = "ABCD";
    avibuilder::Avi withoutVideo;
    // The stream is declared as sound, so the row has a running time but an empty codec text, and
    // under an MPEG name the notice still comes.
    withoutVideo.videoType = "auds";
    std::string pkAvi = build({});
    // Bytes 0 and 1 now say PK as a ZIP file does, while bytes 8 to 15 still say AVI LIST, so the
    // file fits two signatures and shows which is tried first.
    pkAvi[0] = 'P';
    pkAvi[1] = 'K';
    std::string aviLowerCase = build({});
    // Eight bytes replace eight, so nothing after them moves; only the letter case differs, and
    // that alone makes the file unknown.
    aviLowerCase.replace(8, 8, "avi list");
    // Fifty pictures at 25 a second give the two seconds expected below.
    const std::string mpeg = avibuilder::mpeg(50);
    const std::string junkBytes = withHead("");

    // Which box a case expects: A stands for messageA, B for messageB.
    enum class Notice { None, A, B };
    struct Case {
        const char* name;
        std::string bytes;
        const char* codec;
        const char* length;
        Notice notice;
    };
    // Literals with zero bytes are given an explicit length, as they would otherwise end at the
    // first zero. The pairs ID3 with and without a fourth byte, and PK likewise, mark the shortest
    // file that gets a type: three bytes leave the codec text empty, four are enough.
    const Case cases[] = {
        {"film.avi", build({}), "XviD MPEG-4", "00:00:10", Notice::None},
        {"FILM.AVI", build({}), "XviD MPEG-4", "00:00:10", Notice::None},
        {"film.avi", withHead(std::string("\0\0\0\x20moov", 8)), "QuickTime-fil*", "", Notice::None},
        {"film.avi", withHead(std::string("\0\0\0\x20mdat", 8)), "Okänd", "", Notice::None},
        {"film.avi", mpeg, "MPEG Video", "*00:00:02", Notice::A},
        {"film.avi", junkBytes, "Okänd", "", Notice::None},
        {"film.avi", aviLowerCase, "Okänd", "", Notice::None},
        {"film.mpg", build({}), "XviD MPEG-4", "00:00:10", Notice::B},
        {"film.mpeg", build(unknown), "Okänd CODEC [ABCD]", "00:00:10", Notice::None},
        {"film.mpg", build(withoutVideo), "", "00:00:10", Notice::B},
        {"film.mpg", mpeg, "MPEG Video", "*00:00:02", Notice::None},
        {"film.mpg", withHead(std::string("\0\0\0\x20moov", 8)), "Okänd", "", Notice::None},
        {"ljud.mp3", build({}), "MP3-ljud", "", Notice::None},
        {"ljud.mp3", "ID3\x03", "MP3-ljud", "", Notice::None},
        {"ljud.mp3", "ID3", "", "", Notice::None},
        {"avseq01.dat", build({}), "XviD MPEG-4", "00:00:10", Notice::None},
        {"avseq01.dat", mpeg, "MPEG Video", "*00:00:02", Notice::None},
        {"arkiv.zip", withHead("PK\x03\x04"), "ZIP-fil*", "", Notice::None},
        {"arkiv.zip", "PK\x03", "", "", Notice::None},
        {"arkiv.zip", pkAvi, "XviD MPEG-4", "00:00:10", Notice::None}, // "AVI LIST" comes first
        {"arkiv.zip", withHead("pk\x03\x04"), "Okänd", "", Notice::None},
        {"prog.exe", withHead("MZ\x90"), "EXE-fil*", "", Notice::None},
        {"prog.exe", withHead(std::string("MZ\x90\0moov", 8)), "EXE-fil*", "", Notice::None},
        {"film.mov", withHead(std::string("\0\0\0\x20moov", 8)), "QuickTime-fil*", "", Notice::None},
        {"film.mp4", withHead(std::string("\0\0\0\x20mdat", 8)), "QuickTime-fil*", "", Notice::None},
        {"arkiv.rar", withHead("Rar!\x1A\x07"), "RAR-packad fil*", "", Notice::None},
        {"film", junkBytes, "Okänd", "", Notice::None},
    };
    for (const Case& c : cases) {
        // Clears the boxes recorded for the case before, so that the comparison below sees this
        // case's alone.
        headless::reset();
        const std::string path = write(c.name, c.bytes);
        const int row = checkRow(path);
        const std::string what = std::string(c.name) + " " + c.codec;
        EXPECT_EQ(form().FilmLista.caption(row), path) << what;
        EXPECT_EQ(form().FilmLista.subItemCount(row), 6) << what;
        EXPECT_EQ(form().FilmLista.subItem(row, 1), c.codec) << what;
        EXPECT_EQ(form().FilmLista.subItem(row, 3), c.length) << what;
        // Comparing whole lists catches a surplus box as well as a missing one. The path is part
        // of the text, so the list can't be built before the file is written.
        std::vector<Box> expected;
        if (c.notice == Notice::A)
            expected.push_back({"Info", messageA(path)});
        if (c.notice == Notice::B)
            expected.push_back({"Formatfel", messageB(path)});
        EXPECT_EQ(shownBoxes(), expected) << what;
        // Names recur among the cases, some differing only in letter case, so each file is removed
        // before the next is written.
        fs::remove(path);
    }
}

// Sets the header fields of a built AVI and compares the four columns derived from them: picture
// size, running time, frame rate and sound. Two streams give Ja and one gives Nej.
TEST_F(FileCheckTest, RowWrittenFromTheRecord)
{
    struct Case {
        std::uint32_t frames, microseconds, streams, width, height;
        std::vector<std::string> items; // sub-items 2 to 5
    };
    // Running times here agree with frames divided by the whole part of the rate: 90000 / 25 is
    // 3600 seconds, and 1000 / 23 is 43, where 1000 times 41708 microseconds is 41.7. In the same
    // way 10 / 25 gives 0 and a rate of 0.5 has whole part 0, both shown as no time. A height of
    // 0xFFFFFFFF is -1 as a signed number and so not positive.
    const Case cases[] = {
        {250, 40000, 2, 320, 240, {"320 X 240", "00:00:10", "25.000", "Ja"}},
        {90000, 40000, 1, 720, 576, {"720 X 576", "01:00:00", "25.000", "Nej"}},
        {1000, 41708, 2, 320, 240, {"320 X 240", "00:00:43", "23.976", "Ja"}},
        // No running time: the rate only when there is one.
        {10, 40000, 2, 320, 240, {"320 X 240", "", "25.000", "Ja"}},
        {250, 0, 2, 320, 240, {"320 X 240", "", "", "Ja"}},
        {250, 2000000, 2, 320, 240, {"320 X 240", "", "00.500", "Ja"}},
        // A picture size only when both sides are positive.
        {250, 40000, 2, 0, 240, {"", "00:00:10", "25.000", "Ja"}},
        {250, 40000, 2, 320, 0xFFFFFFFFu, {"", "00:00:10", "25.000", "Ja"}},
        // Undetermined audio streams leave the column empty.
        {250, 40000, 0xFF, 320, 240, {"320 X 240", "00:00:10", "25.000", ""}},
        // A total of 2^31 frames or more gives a negative running time.
        {0x80000000u, 40000, 2, 320, 240, {"320 X 240", "??:??:??", "25.000", "Ja"}},
    };
    for (const Case& c : cases) {
        avibuilder::Avi a;
        a.frames = c.frames;
        a.microseconds = c.microseconds;
        a.streams = c.streams;
        a.width = c.width;
        a.height = c.height;
        const int row = checkRow(write("film.avi", avibuilder::build(a)));
        const std::vector<std::string> items = subItems(row);
        // An assertion that ends the test, since the iterator arithmetic below would run past the
        // end of a shorter list.
        ASSERT_EQ(items.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(items.begin() + 2, items.end()), c.items) << c.frames << " " << c.microseconds;
    }
}

// Checks the columns filled from scanning MPEG video, where pictures are counted and the size and
// rate come from the sequence header.
TEST_F(FileCheckTest, RowWrittenFromTheMpegScan)
{
    std::string withoutRate = avibuilder::mpeg(50);
    // This byte of the sequence header holds the aspect ratio in its upper four bits and the rate
    // in its lower four, so the ratio is 1 and only the rate is invalid.
    withoutRate[7] = '\x10'; // rate code 0
    // 2500 pictures, 50 to each 512-byte block and none near a block's end,
    // where the scan does not look.
    std::string pictures2500 = avibuilder::mpeg(0).substr(0, 12);
    // Each picture start code with its header is 8 bytes, so 50 of them take 400 of a block's 512;
    // the first block also holds the 12 bytes of the sequence header and reaches 412.
    for (int block = 0; block < 50; ++block) {
        for (int i = 0; i < 50; ++i)
            pictures2500 += std::string("\x00\x00\x01\x00\x00\x0F\xFF\xF8", 8);
        // Always pads and never cuts, as a block is filled to 412 bytes at most. The filler has no
        // zero byte and so can't form a start code.
        pictures2500.resize(512 * (block + 1), '\x55');
    }
    struct Case {
        std::string bytes;
        std::vector<std::string> items; // sub-items 1 to 4
    };
    // 2500 pictures at 25 a second are 100 seconds, hence one minute and forty.
    const Case cases[] = {
        {pictures2500, {"MPEG Video", "352 X 288", "*00:01:40", "25.000"}},
        // A header whose only fault is its rate: no codec, but the size.
        {withoutRate, {"Okänd", "352 X 288", "", ""}},
    };
    for (const Case& c : cases) {
        const int row = checkRow(write("film.mpg", c.bytes));
        const std::vector<std::string> items = subItems(row);
        ASSERT_EQ(items.size(), 6u);
        // Leaves out the file size in sub-item 0 and the sound in sub-item 5.
        EXPECT_EQ(std::vector<std::string>(items.begin() + 1, items.begin() + 5), c.items) << c.items[0];
    }
}

// Checks the size column, and that the record keeps the size both whole and as 32 bits.
TEST_F(FileCheckTest, SizeText)
{
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    // The unit changes above 1000 and above 1000000 bytes, but the division is by 1024 and
    // 1048576. So 1000000 / 1024 = 976.6 is shown as 977 KB, while one byte more is 0.95 of a
    // megabyte and shown as 1 MB. The last two sizes are beyond the range of a signed 32-bit
    // number.
    const Case cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "1 000 bytes"},
        {1001, "1 KB"},
        {1500, "1 KB"},
        {1536, "2 KB"}, // a half is rounded up
        {1000000, "977 KB"},
        {1000001, "1 MB"},
        {1500000, "1 MB"},
        {734003200, "700 MB"},
        {2147483648LL, "2 048 MB"},
        {3221225472LL, "3 072 MB"},
    };
    for (const Case& c : cases) {
        // Sparse files; the extension mp3 keeps the check from reading them.
        const std::string path = dir().file("size.mp3");
        testsupport::writeFile(path, "");
        fs::resize_file(path, static_cast<std::uintmax_t>(c.bytes));
        const int row = form().FilmLista.addRow(path);
        TFilmInfo info;
        form().KollaFil(path, row, info);
        EXPECT_EQ(form().FilmLista.subItem(row, 0), c.text) << c.bytes;
        // Among these sizes only the empty file is too short to get a type.
        EXPECT_EQ(form().FilmLista.subItem(row, 1), c.bytes > 3 ? "MP3-ljud" : "") << c.bytes;
        EXPECT_EQ(info.fullSize, c.bytes);
        // The older field holds the low 32 bits as a signed number: 3221225472 becomes
        // -1073741824, while fullSize has the true value.
        EXPECT_EQ(info.Storlek, static_cast<std::int32_t>(static_cast<std::uint32_t>(c.bytes)));
        fs::remove(path);
    }
}

// A failed open has to do two things: write the unreadable text into the row, with the size left
// empty, and raise so that the caller can tell the user.
TEST_F(FileCheckTest, FileThatCannotBeOpenedSaysSoInItsRowAndRaises)
{
    const std::string missing = dir().file("missing.avi");
    const std::string directory = dir().file("mapp.avi");
    fs::create_directory(directory);
    std::vector<std::string> paths{missing, directory};
#ifndef _WIN32
    // Opening a pipe for reading normally waits until someone writes to it, so a check that simply
    // opened it would hang here instead of failing.
    const std::string fifo = dir().file("fifo.mpg");
    ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
    paths.push_back(fifo);
#endif

    for (const std::string& path : paths) {
        const int row = form().FilmLista.addRow(path);
        EXPECT_THROW(form().KollaFil(path, row), platform::Error) << path;
        EXPECT_EQ(form().FilmLista.caption(row), path);
        EXPECT_EQ(subItems(row), (std::vector<std::string>{"", "Kan inte läsas", "", "", "", ""})) << path;
    }
}

// Lets the check get past its first read and then fails, to see that the text shown during the
// check is replaced when the error passes through.
TEST_F(FileCheckTest, ReaderErrorLeavesNoRowSayingItIsBeingChecked)
{
    const std::string path = write("film.avi", avibuilder::build({}));
    form();
    // The file check's first read succeeds; the AVI reader's reads, through
    // the same stream, fail.
    class FailsAfterFirstRead final : public platform::FileSource {
    public:
        // The callback runs just before the throw, which lets the test look at the row at the
        // moment the reader fails.
        FailsAfterFirstRead(std::unique_ptr<platform::FileSource> file, std::function<void()> failing)
            : file_(std::move(file)), failing_(std::move(failing)) {}
        std::size_t read(void* buffer, std::size_t count) override
        {
            // Counts every read and passes on only the first; seek, position and size always go to
            // the real file.
            if (reads_++ == 0)
                return file_->read(buffer, count);
            failing_();
            throw platform::Error("Kan inte läsa filen: in- eller utmatningsfel");
        }
        void seek(std::int64_t position) override { file_->seek(position); }
        std::int64_t position() override { return file_->position(); }
        std::int64_t size() override { return file_->size(); }

    private:
        std::unique_ptr<platform::FileSource> file_;
        std::function<void()> failing_;
        int reads_ = 0;
    };
    std::vector<std::string> whileRead;
    // Added before the opener is set, because the callback captures the row number.
    const int row = form().FilmLista.addRow(path);
    platform::setFileOpenerForTesting([&](const std::string& p) -> std::unique_ptr<platform::FileSource> {
        return std::make_unique<FailsAfterFirstRead>(platform::openNativeFile(p), [&] { whileRead = subItems(row); });
    });
    EXPECT_THROW(form().KollaFil(path, row), platform::Error);
    // The replacement opener refers to locals of this test and must not outlive it. The check
    // above is an EXPECT, which goes on after a failure, so this line is reached either way.
    platform::setFileOpenerForTesting({});
    // Has neither the thousands space nor the KB form, so it matches the column only while the
    // built film is smaller than 1000 bytes.
    const std::string sizeText = std::to_string(fs::file_size(path)) + " bytes";
    EXPECT_EQ(whileRead, (std::vector<std::string>{sizeText, "Kollar...", "", "", "", ""}));
    EXPECT_EQ(subItems(row), (std::vector<std::string>{sizeText, "Kan inte läsas", "", "", "", ""}));
}

// The check keeps no state of its own: files checked on several threads at
// once, over one catalogue, get the rows and records they get one by one.
TEST_F(FileCheckTest, ChecksOnSeveralThreadsAtOnceGiveTheSameRows)
{
    CodecCatalogue catalogue;
    catalogue.entries = {TCodec{"XVID", "XviD MPEG-4", "", "", ""}, TCodec{"MJPG", "Motion JPEG", "", "", ""}};
    catalogue.count = 2;
    // The single object shared by all the threads; everything else a check writes to is its own.
    const CatalogueLookup codecs(catalogue);

    std::vector<std::string> files;
    // The order of a directory listing is unspecified, which does no harm: results are matched by
    // index into this one list.
    for (const auto& f : fs::directory_iterator(KLIPPVY_FIXTURES))
        files.push_back(f.path().string());
    files.push_back(write("film.avi", avibuilder::build({})));
    // This file and the next carry contents that contradict their names, which brings notices into
    // the comparison.
    files.push_back(write("ar_mpeg.avi", avibuilder::mpeg(3000)));
    files.push_back(write("ar_avi.mpg", avibuilder::build({})));
    // Has to stay last, as the assertion after the first pass looks for the unreadable text in the
    // last result.
    files.push_back(dir().file("saknas.avi"));

    struct Result {
        FilmRow row;
        TFilmInfo info;
        std::vector<std::string> messages;
        bool raised = false;
    };
    // Collects notices into the result of the check under way instead of showing them. The pointer
    // must be set before the check starts.
    struct Host : CheckHost {
        std::vector<std::string>* messages = nullptr;
        void showMessage(const std::string& text, const std::string& caption) override
        {
            messages->push_back(caption + ": " + text);
        }
    };
    // Each call has its own row, record and host. An error is noted rather than passed on, because
    // an exception leaving a thread's function would end the program.
    const auto check = [&codecs](const std::string& path) {
        Result r;
        Host host;
        host.messages = &r.messages;
        try {
            checkFile(path, r.row, r.info, codecs, host);
        } catch (const platform::Error&) {
            r.raised = true;
        }
        return r;
    };
    // Compares the row, the notices, whether an error was raised, and a selection of the record's
    // fields.
    const auto same = [](const Result& a, const Result& b) {
        return a.row.caption == b.row.caption && a.row.subItems == b.row.subItems && a.info.Codec == b.info.Codec &&
               a.info.Frames == b.info.Frames && a.info.Langd == b.info.Langd && a.info.Fps == b.info.Fps &&
               a.info.LjudTagg == b.info.LjudTagg && a.messages == b.messages && a.raised == b.raised;
    };

    // The reference results, made one after another before any thread starts and only read
    // afterwards.
    std::vector<Result> alone;
    for (const std::string& f : files)
        alone.push_back(check(f));
    ASSERT_EQ(alone.back().row.subItems[1], "Kan inte läsas");

    constexpr int kThreads = 8;
    // One counter for each thread, so no two threads write to the same element and no lock is
    // needed.
    std::vector<int> differences(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round)
                for (std::size_t i = 0; i < files.size(); ++i) {
                    // Thread t starts at file t and wraps around, so the threads tend to be at
                    // different files at the same time. With 10 files, thread 3 takes 3 to 9 and
                    // then 0 to 2.
                    const std::size_t k = (i + static_cast<std::size_t>(t)) % files.size();
                    if (!same(check(files[k]), alone[k]))
                        ++differences[static_cast<std::size_t>(t)];
                }
        });
    // The counters may be read only when all threads have ended.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(differences, std::vector<int>(kThreads, 0));
}

// --- The check command -------------------------------------------------

struct Step {
    std::string title;
    std::string caption;
    bool busy;
    bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Step& s)
{
    return os << s.title << " | " << s.caption << " | " << s.busy;
}

// Runs the check command through its menu handler and records, each time it lets waiting messages
// be processed, what the user would see: application title, window caption and busy state.
class CheckCommandTest : public FileCheckTest {
protected:
    void SetUp() override
    {
        TAviForm& f = form();
        // A test that sets a hook of its own replaces this one and leaves steps_ empty.
        headless::setProcessMessagesHook([this, &f] {
            steps_.push_back({Application::title(), f.caption(), busy(f)});
        });
    }
    std::vector<Step> steps_;
};

// Two batches in a row: the second adds to the rows of the first but counts its files from one,
// and between files as well as after them the titles are as expected.
TEST_F(CheckCommandTest, TwoBatchesAreEachNumberedFromOne)
{
    TAviForm& f = form();
    const std::string a = write("a.avi", avibuilder::build({}));
    const std::string b = write("b.mp3", "ID3\x03 ljud");
    const std::string c = write("c.zip", withHead("PK\x03\x04"));
    // The queued answers are used up in order, one for each time the dialog opens.
    headless::queueOpenDialogResult(std::vector<std::string>{a, b});
    headless::queueOpenDialogResult(std::vector<std::string>{c, a, b});

    f.ppna1Click();
    EXPECT_EQ(f.caption(), "Klippvy 0.2");
    EXPECT_EQ(Application::title(), "Klippvy");
    EXPECT_TRUE(isAtRest(f));

    // With a player set, the caption at rest names its program file, without the folders; during
    // the batch the progress stands there instead.
    f.PreviewerPath = "C:\\Program\\spelare.exe";
    f.ppna1Click();
    EXPECT_EQ(f.caption(), "Klippvy 0.2 [spelare.exe]");
    EXPECT_EQ(Application::title(), "Klippvy");
    EXPECT_TRUE(isAtRest(f));

    // One step for each file, two and then three, all of them in the busy state.
    const std::vector<Step> expected = {
        {"Klippvy [1/2]", "Klippvy 0.2 [1/2]", true}, {"Klippvy [2/2]", "Klippvy 0.2 [2/2]", true},
        {"Klippvy [1/3]", "Klippvy 0.2 [1/3]", true}, {"Klippvy [2/3]", "Klippvy 0.2 [2/3]", true},
        {"Klippvy [3/3]", "Klippvy 0.2 [3/3]", true},
    };
    EXPECT_EQ(steps_, expected);

    ASSERT_EQ(f.FilmLista.rowCount(), 5);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {a, "XviD MPEG-4"}, {b, "MP3-ljud"}, {c, "ZIP-fil*"}, {a, "XviD MPEG-4"}, {b, "MP3-ljud"}};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(f.FilmLista.caption(r), rows[static_cast<std::size_t>(r)].first) << r;
        EXPECT_EQ(f.FilmLista.subItem(r, 1), rows[static_cast<std::size_t>(r)].second) << r;
    }

    ASSERT_EQ(headless::openDialogs().size(), 2u);
    const auto& d = headless::openDialogs()[0];
    EXPECT_EQ(d.filter, filmFilter());
    // The designed pairs, the films' patterns with today's film types too
    // (each once, no sound-only type).
    const auto filters = platform::parseFilter(d.filter);
    ASSERT_EQ(filters.size(), 6u);
    EXPECT_EQ(filters[0].name, "Film-fil(er)");
    const std::vector<std::string>& films = filters[0].patterns;
    for (const char* p : {"*.avi", "*.mpg", "*.mpeg", "*.mp4", "*.mkv", "*.webm", "*.mov", "*.ts", "*.m2ts", "*.wmv",
                          "*.flv", "*.ogv", "*.vob", "*.m1v", "*.m2v", "*.dat"})
        EXPECT_EQ(std::count(films.begin(), films.end(), p), 1) << p;
    for (const char* p : {"*.mp3", "*.m4a", "*.wma", "*.opus", "*.mka"})
        EXPECT_EQ(std::count(films.begin(), films.end(), p), 0) << p;
    // Compared from the second pair on, since the patterns of the first are checked one by one
    // above.
    EXPECT_EQ(d.filter.substr(d.filter.find("|Avi-fil(er)")),
              "|Avi-fil(er)|*.avi|MPEG-fil(er)|*.mpg; *.mpeg|DAT-fil(er)|*.dat|PART-fil(er)|*.part|Alla filer|*.*");
    EXPECT_EQ(d.title, "Välj en eller fler filer att kolla...");
    EXPECT_TRUE(d.multiSelect);
}

TEST_F(CheckCommandTest, RowsAreAllAppendedBeforeTheFirstCheck)
{
    TAviForm& f = form();
    const std::string a = write("a.mp3", "ID3\x03");
    const std::string b = write("b.mp3", "ID3\x03");
    std::vector<int> counts;
    // Looks at the second row at each pause. In the first it exists but has no sub-items yet; in
    // the second it has all six, so the pause comes after a file's check and not before it.
    headless::setProcessMessagesHook([&] { counts.push_back(f.FilmLista.subItemCount(1)); });
    headless::queueOpenDialogResult(std::vector<std::string>{a, b});
    f.ppna1Click();
    EXPECT_EQ(counts, (std::vector<int>{0, 6}));
    EXPECT_EQ(f.FilmLista.caption(1), b);
}

// A cancelled dialog must leave no trace: no rows, no pause for messages, and the menus and cursor
// back as they were.
TEST_F(CheckCommandTest, CancelledDialogEndsTheBusyState)
{
    TAviForm& f = form();
    // A caption the command would not write itself, so that any resetting of it would show.
    f.setCaption("Klippvy 0.2 [x]");
    headless::queueOpenDialogResult(std::nullopt);
    f.ppna1Click();
    f.ppna1Click(); // nothing queued: cancelled too
    EXPECT_EQ(headless::openDialogs().size(), 2u);
    EXPECT_EQ(f.FilmLista.rowCount(), 0);
    EXPECT_EQ(headless::processMessagesCalls(), 0);
    EXPECT_EQ(f.caption(), "Klippvy 0.2 [x]");
    EXPECT_TRUE(isAtRest(f));
}

// Mixes good files with one that disappears, a folder and a film whose running time is negative.
// Only the two that can't be opened give a box, and the files after them are still checked.
TEST_F(CheckCommandTest, FilesThatFailAreShownAndTheBatchGoesOn)
{
    TAviForm& f = form();
    const std::string firstRow = write("forst.avi", avibuilder::build({}));
    const std::string gone = write("borta.avi", avibuilder::build({}));
    const std::string folder = dir().file("mapp.avi");
    fs::create_directory(folder);
    avibuilder::Avi many;
    many.frames = 0x80000000u;
    const std::string negative = write("negativ.avi", avibuilder::build(many));
    const std::string last = write("sist.mp3", "ID3\x03");
    // Removed after it was chosen, before its turn.
    headless::atProcessMessagesCall(1, [&] { fs::remove(gone); });
    headless::queueOpenDialogResult(std::vector<std::string>{firstRow, gone, folder, negative, last});

    f.ppna1Click();

    // A file that fails has its pause too, so all five are counted.
    EXPECT_EQ(headless::processMessagesCalls(), 5);
    ASSERT_EQ(f.FilmLista.rowCount(), 5);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(f.FilmLista.subItemCount(r), 6) << r;
    EXPECT_EQ(f.FilmLista.subItem(0, 1), "XviD MPEG-4");
    const std::vector<std::string> unreadable{"", "Kan inte läsas", "", "", "", ""};
    EXPECT_EQ(subItems(1), unreadable);
    EXPECT_EQ(subItems(2), unreadable);
    EXPECT_EQ(f.FilmLista.subItem(3, 3), "??:??:??");
    EXPECT_EQ(f.FilmLista.subItem(4, 1), "MP3-ljud");

    // The general error display: the application title as caption.
    const auto boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The title still has the progress when the error is shown, which tells the user which file of
    // the batch it was.
    EXPECT_EQ(boxes[0].caption, "Klippvy [2/5]");
    EXPECT_NE(boxes[0].text.find(gone), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[1].caption, "Klippvy [3/5]");
    EXPECT_NE(boxes[1].text.find(folder), std::string::npos) << boxes[1].text;

    EXPECT_EQ(f.caption(), "Klippvy 0.2");
    EXPECT_EQ(Application::title(), "Klippvy");
    EXPECT_TRUE(isAtRest(f));
}

// The close comes in the pause after the first file. The other two rows have been added already
// and stay in the list unchecked, and the titles and menus are restored as after a full batch.
TEST_F(CheckCommandTest, ClosingTheWindowStopsTheBatchAfterTheCurrentFile)
{
    TAviForm& f = form();
    const std::string a = write("a.mp3", "ID3\x03");
    headless::atProcessMessagesCall(1, [&f] { f.userClose(); });
    headless::queueOpenDialogResult(std::vector<std::string>{a, a, a});
    f.ppna1Click();
    EXPECT_EQ(headless::processMessagesCalls(), 1);
    EXPECT_EQ(f.FilmLista.subItem(0, 1), "MP3-ljud");
    EXPECT_EQ(f.FilmLista.subItemCount(1), 0);
    EXPECT_EQ(f.FilmLista.subItemCount(2), 0);
    EXPECT_EQ(f.caption(), "Klippvy 0.2");
    EXPECT_EQ(Application::title(), "Klippvy");
    EXPECT_TRUE(isAtRest(f));
}

// An error thrown from the pause itself is not one of a file: it isn't shown and skipped but
// leaves the command, which must still restore titles, menus and cursor on the way out.
TEST_F(CheckCommandTest, AnErrorOutsideTheFileCheckStillEndsTheBusyState)
{
    TAviForm& f = form();
    const std::string a = write("a.mp3", "ID3\x03");
    headless::atProcessMessagesCall(1, [] { throw std::runtime_error("oväntat"); });
    headless::queueOpenDialogResult(std::vector<std::string>{a, a});
    EXPECT_THROW(f.ppna1Click(), std::runtime_error);
    EXPECT_EQ(f.caption(), "Klippvy 0.2");
    EXPECT_EQ(Application::title(), "Klippvy");
    EXPECT_TRUE(isAtRest(f));
}

} // namespace
