// The file check (size text, type decision, the row written from the
// record) and the check command's batches on the headless backend.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "avi_builder.h"
#include "catalogue/codec_catalogue.h"
#include "inspect/file_check.h"
#include "platform/front/application.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"

namespace fs = std::filesystem;
namespace headless = platform::headless;
using platform::Application;

namespace {

const char* const kCodecsDat = "[XVID]\nDesc=XviD MPEG-4\n";

struct Box {
    std::string caption;
    std::string text;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << b.caption << ": " << b.text;
}

class FileCheckTest : public AppFixture {
protected:
    FileCheckTest() : lcAll_("LC_ALL", "C") {}

    TAviForm& form()
    {
        if (!form_)
            makeForm(kCodecsDat);
        return *form_;
    }

    // Appends a row for the path and checks it.
    int kolla(const std::string& path)
    {
        const int row = form().FilmLista.addRow(path);
        form().KollaFil(path, row);
        return row;
    }

    static std::vector<Box> rutor()
    {
        std::vector<Box> out;
        for (const auto& b : headless::messageBoxes())
            out.push_back({b.caption, b.text});
        return out;
    }

    static bool vilar(const TAviForm& f)
    {
        return f.Arkiv1.enabled() && f.Listan1.enabled() && f.Instllningar1.enabled() && f.Hjlp1.enabled() &&
               f.FilmLista.cursor() == platform::Cursor::Default;
    }
    static bool upptagen(const TAviForm& f)
    {
        return !f.Arkiv1.enabled() && !f.Listan1.enabled() && !f.Instllningar1.enabled() && !f.Hjlp1.enabled() &&
               f.FilmLista.cursor() == platform::Cursor::AppStart;
    }

private:
    testsupport::ScopedEnv lcAll_;
};

std::string meddelandeA(const std::string& path)
{
    return "Detta verkar som om \"" + path + "\" egentligen är en MPEG-fil!";
}

std::string meddelandeB(const std::string& path)
{
    return "Det verkar som om \"" + path + "\" egentligen är en AVI-fil!\r\nBara så att du vet!";
}

std::string med(std::string head, std::size_t size = 100, char fill = 'x')
{
    head.resize(size, fill);
    return head;
}

TEST_F(FileCheckTest, TypeDecisionByExtensionAndFirstBytes)
{
    using avibuilder::bygg;
    avibuilder::Avi okand;
    okand.videoKod = "ABCD";
    avibuilder::Avi utanVideo;
    utanVideo.videoTyp = "auds";
    std::string pkAvi = bygg({});
    pkAvi[0] = 'P';
    pkAvi[1] = 'K';
    std::string aviGemener = bygg({});
    aviGemener.replace(8, 8, "avi list");
    const std::string mpeg = avibuilder::mpeg(50);
    const std::string skrap = med("");

    enum class Medd { Inget, A, B };
    struct Case {
        const char* name;
        std::string bytes;
        const char* codec;
        const char* langd;
        Medd medd;
    };
    const Case cases[] = {
        {"film.avi", bygg({}), "XviD MPEG-4", "00:00:10", Medd::Inget},
        {"FILM.AVI", bygg({}), "XviD MPEG-4", "00:00:10", Medd::Inget},
        {"film.avi", med(std::string("\0\0\0\x20moov", 8)), "QuickTime-fil*", "", Medd::Inget},
        {"film.avi", med(std::string("\0\0\0\x20mdat", 8)), "Okänd", "", Medd::Inget},
        {"film.avi", mpeg, "MPEG Video", "*00:00:02", Medd::A},
        {"film.avi", skrap, "Okänd", "", Medd::Inget},
        {"film.avi", aviGemener, "Okänd", "", Medd::Inget},
        {"film.mpg", bygg({}), "XviD MPEG-4", "00:00:10", Medd::B},
        {"film.mpeg", bygg(okand), "Okänd CODEC [ABCD]", "00:00:10", Medd::Inget},
        {"film.mpg", bygg(utanVideo), "", "00:00:10", Medd::B},
        {"film.mpg", mpeg, "MPEG Video", "*00:00:02", Medd::Inget},
        {"film.mpg", med(std::string("\0\0\0\x20moov", 8)), "Okänd", "", Medd::Inget},
        {"ljud.mp3", bygg({}), "MP3-ljud", "", Medd::Inget},
        {"ljud.mp3", "ID3\x03", "MP3-ljud", "", Medd::Inget},
        {"ljud.mp3", "ID3", "", "", Medd::Inget},
        {"avseq01.dat", bygg({}), "XviD MPEG-4", "00:00:10", Medd::Inget},
        {"avseq01.dat", mpeg, "MPEG Video", "*00:00:02", Medd::Inget},
        {"arkiv.zip", med("PK\x03\x04"), "ZIP-fil*", "", Medd::Inget},
        {"arkiv.zip", "PK\x03", "", "", Medd::Inget},
        {"arkiv.zip", pkAvi, "XviD MPEG-4", "00:00:10", Medd::Inget}, // "AVI LIST" comes first
        {"arkiv.zip", med("pk\x03\x04"), "Okänd", "", Medd::Inget},
        {"prog.exe", med("MZ\x90"), "EXE-fil*", "", Medd::Inget},
        {"prog.exe", med(std::string("MZ\x90\0moov", 8)), "EXE-fil*", "", Medd::Inget},
        {"film.mov", med(std::string("\0\0\0\x20moov", 8)), "QuickTime-fil*", "", Medd::Inget},
        {"film.mp4", med(std::string("\0\0\0\x20mdat", 8)), "QuickTime-fil*", "", Medd::Inget},
        {"arkiv.rar", med("Rar!\x1A\x07"), "RAR-packad fil*", "", Medd::Inget},
        {"film", skrap, "Okänd", "", Medd::Inget},
    };
    for (const Case& c : cases) {
        headless::reset();
        const std::string path = skriv(c.name, c.bytes);
        const int row = kolla(path);
        const std::string what = std::string(c.name) + " " + c.codec;
        EXPECT_EQ(form().FilmLista.caption(row), path) << what;
        EXPECT_EQ(form().FilmLista.subItemCount(row), 6) << what;
        EXPECT_EQ(form().FilmLista.subItem(row, 1), c.codec) << what;
        EXPECT_EQ(form().FilmLista.subItem(row, 3), c.langd) << what;
        std::vector<Box> expected;
        if (c.medd == Medd::A)
            expected.push_back({"Info", meddelandeA(path)});
        if (c.medd == Medd::B)
            expected.push_back({"Formatfel", meddelandeB(path)});
        EXPECT_EQ(rutor(), expected) << what;
        fs::remove(path);
    }
}

TEST_F(FileCheckTest, RowWrittenFromTheRecord)
{
    struct Case {
        std::uint32_t frames, mikrosekunder, strommar, bredd, hojd;
        std::vector<std::string> rad; // sub-items 2 to 5
    };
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
        a.mikrosekunder = c.mikrosekunder;
        a.strommar = c.strommar;
        a.bredd = c.bredd;
        a.hojd = c.hojd;
        const int row = kolla(skriv("film.avi", avibuilder::bygg(a)));
        const std::vector<std::string> rad = underposter(row);
        ASSERT_EQ(rad.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(rad.begin() + 2, rad.end()), c.rad) << c.frames << " " << c.mikrosekunder;
    }
}

TEST_F(FileCheckTest, RowWrittenFromTheMpegScan)
{
    std::string utanFrekvens = avibuilder::mpeg(50);
    utanFrekvens[7] = '\x10'; // rate code 0
    // 2500 pictures, 50 to each 512-byte block and none near a block's end,
    // where the scan does not look.
    std::string bilder2500 = avibuilder::mpeg(0).substr(0, 12);
    for (int block = 0; block < 50; ++block) {
        for (int i = 0; i < 50; ++i)
            bilder2500 += std::string("\x00\x00\x01\x00\x00\x0F\xFF\xF8", 8);
        bilder2500.resize(512 * (block + 1), '\x55');
    }
    struct Case {
        std::string bytes;
        std::vector<std::string> rad; // sub-items 1 to 4
    };
    const Case cases[] = {
        {bilder2500, {"MPEG Video", "352 X 288", "*00:01:40", "25.000"}},
        // A header whose only fault is its rate: no codec, but the size.
        {utanFrekvens, {"Okänd", "352 X 288", "", ""}},
    };
    for (const Case& c : cases) {
        const int row = kolla(skriv("film.mpg", c.bytes));
        const std::vector<std::string> rad = underposter(row);
        ASSERT_EQ(rad.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(rad.begin() + 1, rad.begin() + 5), c.rad) << c.rad[0];
    }
}

TEST_F(FileCheckTest, SizeText)
{
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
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
        EXPECT_EQ(form().FilmLista.subItem(row, 1), c.bytes > 3 ? "MP3-ljud" : "") << c.bytes;
        EXPECT_EQ(info.StorlekHel, c.bytes);
        EXPECT_EQ(info.Storlek, static_cast<std::int32_t>(static_cast<std::uint32_t>(c.bytes)));
        fs::remove(path);
    }
}

TEST_F(FileCheckTest, FileThatCannotBeOpenedSaysSoInItsRowAndRaises)
{
    const std::string missing = dir().file("missing.avi");
    const std::string directory = dir().file("mapp.avi");
    fs::create_directory(directory);
    std::vector<std::string> paths{missing, directory};
#ifndef _WIN32
    const std::string fifo = dir().file("fifo.mpg");
    ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
    paths.push_back(fifo);
#endif

    for (const std::string& path : paths) {
        const int row = form().FilmLista.addRow(path);
        EXPECT_THROW(form().KollaFil(path, row), platform::Error) << path;
        EXPECT_EQ(form().FilmLista.caption(row), path);
        EXPECT_EQ(underposter(row), (std::vector<std::string>{"", "Kan inte läsas", "", "", "", ""})) << path;
    }
}

TEST_F(FileCheckTest, ReaderErrorLeavesNoRowSayingItIsBeingChecked)
{
    const std::string path = skriv("film.avi", avibuilder::bygg({}));
    form();
    // The file check's own open succeeds; the AVI reader's fails.
    int opens = 0;
    std::vector<std::string> medanDenLases;
    const int row = form().FilmLista.addRow(path);
    platform::setFileOpenerForTesting([&](const std::string& p) -> std::unique_ptr<platform::FileSource> {
        if (++opens == 2) {
            medanDenLases = underposter(row);
            throw platform::Error("Kan inte läsa filen \"" + p + "\": in- eller utmatningsfel");
        }
        return platform::openNativeFile(p);
    });
    EXPECT_THROW(form().KollaFil(path, row), platform::Error);
    platform::setFileOpenerForTesting({});
    const std::string storlek = std::to_string(fs::file_size(path)) + " bytes";
    EXPECT_EQ(medanDenLases, (std::vector<std::string>{storlek, "Kollar...", "", "", "", ""}));
    EXPECT_EQ(underposter(row), (std::vector<std::string>{storlek, "Kan inte läsas", "", "", "", ""}));
}

// The check keeps no state of its own: files checked on several threads at
// once, over one catalogue, get the rows and records they get one by one.
TEST_F(FileCheckTest, ChecksOnSeveralThreadsAtOnceGiveTheSameRows)
{
    CodecCatalogue catalogue;
    catalogue.entries = {TCodec{"XVID", "XviD MPEG-4", "", "", ""}, TCodec{"MJPG", "Motion JPEG", "", "", ""}};
    catalogue.count = 2;
    const CatalogueLookup codecs(catalogue);

    std::vector<std::string> files;
    for (const auto& f : fs::directory_iterator(KLIPPVY_FIXTURES))
        files.push_back(f.path().string());
    files.push_back(skriv("film.avi", avibuilder::bygg({})));
    files.push_back(skriv("ar_mpeg.avi", avibuilder::mpeg(3000)));
    files.push_back(skriv("ar_avi.mpg", avibuilder::bygg({})));
    files.push_back(dir().file("saknas.avi"));

    struct Result {
        FilmRow row;
        TFilmInfo info;
        std::vector<std::string> messages;
        bool raised = false;
    };
    struct Host : CheckHost {
        std::vector<std::string>* messages = nullptr;
        void showMessage(const std::string& text, const std::string& caption) override
        {
            messages->push_back(caption + ": " + text);
        }
    };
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
    const auto same = [](const Result& a, const Result& b) {
        return a.row.caption == b.row.caption && a.row.subItems == b.row.subItems && a.info.Codec == b.info.Codec &&
               a.info.Frames == b.info.Frames && a.info.Langd == b.info.Langd && a.info.Fps == b.info.Fps &&
               a.info.LjudTagg == b.info.LjudTagg && a.messages == b.messages && a.raised == b.raised;
    };

    std::vector<Result> alone;
    for (const std::string& f : files)
        alone.push_back(check(f));
    ASSERT_EQ(alone.back().row.subItems[1], "Kan inte läsas");

    constexpr int kThreads = 8;
    std::vector<int> differences(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round)
                for (std::size_t i = 0; i < files.size(); ++i) {
                    const std::size_t k = (i + static_cast<std::size_t>(t)) % files.size();
                    if (!same(check(files[k]), alone[k]))
                        ++differences[static_cast<std::size_t>(t)];
                }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(differences, std::vector<int>(kThreads, 0));
}

// --- The check command -------------------------------------------------

struct Steg {
    std::string title;
    std::string caption;
    bool upptagen;
    bool operator==(const Steg&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Steg& s)
{
    return os << s.title << " | " << s.caption << " | " << s.upptagen;
}

class CheckCommandTest : public FileCheckTest {
protected:
    void SetUp() override
    {
        TAviForm& f = form();
        headless::setProcessMessagesHook([this, &f] {
            steg_.push_back({Application::title(), f.caption(), upptagen(f)});
        });
    }
    std::vector<Steg> steg_;
};

TEST_F(CheckCommandTest, TwoBatchesAreEachNumberedFromOne)
{
    TAviForm& f = form();
    const std::string a = skriv("a.avi", avibuilder::bygg({}));
    const std::string b = skriv("b.mp3", "ID3\x03 ljud");
    const std::string c = skriv("c.zip", med("PK\x03\x04"));
    headless::queueOpenDialogResult(std::vector<std::string>{a, b});
    headless::queueOpenDialogResult(std::vector<std::string>{c, a, b});

    f.ppna1Click();
    EXPECT_EQ(f.caption(), "Klippvy 0.2");
    EXPECT_EQ(Application::title(), "Klippvy");
    EXPECT_TRUE(vilar(f));

    f.PreviewerPath = "C:\\Program\\spelare.exe";
    f.ppna1Click();
    EXPECT_EQ(f.caption(), "Klippvy 0.2 [spelare.exe]");
    EXPECT_EQ(Application::title(), "Klippvy");
    EXPECT_TRUE(vilar(f));

    const std::vector<Steg> expected = {
        {"Klippvy [1/2]", "Klippvy 0.2 [1/2]", true}, {"Klippvy [2/2]", "Klippvy 0.2 [2/2]", true},
        {"Klippvy [1/3]", "Klippvy 0.2 [1/3]", true}, {"Klippvy [2/3]", "Klippvy 0.2 [2/3]", true},
        {"Klippvy [3/3]", "Klippvy 0.2 [3/3]", true},
    };
    EXPECT_EQ(steg_, expected);

    ASSERT_EQ(f.FilmLista.rowCount(), 5);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {a, "XviD MPEG-4"}, {b, "MP3-ljud"}, {c, "ZIP-fil*"}, {a, "XviD MPEG-4"}, {b, "MP3-ljud"}};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(f.FilmLista.caption(r), rows[static_cast<std::size_t>(r)].first) << r;
        EXPECT_EQ(f.FilmLista.subItem(r, 1), rows[static_cast<std::size_t>(r)].second) << r;
    }

    ASSERT_EQ(headless::openDialogs().size(), 2u);
    const auto& d = headless::openDialogs()[0];
    EXPECT_EQ(d.filter, "Film-fil(er)|*.avi; *.mpg; *.mpeg|Avi-fil(er)|*.avi|MPEG-fil(er)|*.mpg; *.mpeg|"
                        "DAT-fil(er)|*.dat|PART-fil(er)|*.part|Alla filer|*.*");
    EXPECT_EQ(d.title, "Välj en eller fler filer att kolla...");
    EXPECT_TRUE(d.multiSelect);
}

TEST_F(CheckCommandTest, RowsAreAllAppendedBeforeTheFirstCheck)
{
    TAviForm& f = form();
    const std::string a = skriv("a.mp3", "ID3\x03");
    const std::string b = skriv("b.mp3", "ID3\x03");
    std::vector<int> counts;
    headless::setProcessMessagesHook([&] { counts.push_back(f.FilmLista.subItemCount(1)); });
    headless::queueOpenDialogResult(std::vector<std::string>{a, b});
    f.ppna1Click();
    EXPECT_EQ(counts, (std::vector<int>{0, 6}));
    EXPECT_EQ(f.FilmLista.caption(1), b);
}

TEST_F(CheckCommandTest, CancelledDialogEndsTheBusyState)
{
    TAviForm& f = form();
    f.setCaption("Klippvy 0.2 [x]");
    headless::queueOpenDialogResult(std::nullopt);
    f.ppna1Click();
    f.ppna1Click(); // nothing queued: cancelled too
    EXPECT_EQ(headless::openDialogs().size(), 2u);
    EXPECT_EQ(f.FilmLista.rowCount(), 0);
    EXPECT_EQ(headless::processMessagesCalls(), 0);
    EXPECT_EQ(f.caption(), "Klippvy 0.2 [x]");
    EXPECT_TRUE(vilar(f));
}

TEST_F(CheckCommandTest, FilesThatFailAreShownAndTheBatchGoesOn)
{
    TAviForm& f = form();
    const std::string forst = skriv("forst.avi", avibuilder::bygg({}));
    const std::string borta = skriv("borta.avi", avibuilder::bygg({}));
    const std::string mapp = dir().file("mapp.avi");
    fs::create_directory(mapp);
    avibuilder::Avi manga;
    manga.frames = 0x80000000u;
    const std::string negativ = skriv("negativ.avi", avibuilder::bygg(manga));
    const std::string sist = skriv("sist.mp3", "ID3\x03");
    // Removed after it was chosen, before its turn.
    headless::atProcessMessagesCall(1, [&] { fs::remove(borta); });
    headless::queueOpenDialogResult(std::vector<std::string>{forst, borta, mapp, negativ, sist});

    f.ppna1Click();

    EXPECT_EQ(headless::processMessagesCalls(), 5);
    ASSERT_EQ(f.FilmLista.rowCount(), 5);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(f.FilmLista.subItemCount(r), 6) << r;
    EXPECT_EQ(f.FilmLista.subItem(0, 1), "XviD MPEG-4");
    const std::vector<std::string> unreadable{"", "Kan inte läsas", "", "", "", ""};
    EXPECT_EQ(underposter(1), unreadable);
    EXPECT_EQ(underposter(2), unreadable);
    EXPECT_EQ(f.FilmLista.subItem(3, 3), "??:??:??");
    EXPECT_EQ(f.FilmLista.subItem(4, 1), "MP3-ljud");

    // The general error display: the application title as caption.
    const auto boxes = rutor();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Klippvy [2/5]");
    EXPECT_NE(boxes[0].text.find(borta), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[1].caption, "Klippvy [3/5]");
    EXPECT_NE(boxes[1].text.find(mapp), std::string::npos) << boxes[1].text;

    EXPECT_EQ(f.caption(), "Klippvy 0.2");
    EXPECT_EQ(Application::title(), "Klippvy");
    EXPECT_TRUE(vilar(f));
}

TEST_F(CheckCommandTest, ClosingTheWindowStopsTheBatchAfterTheCurrentFile)
{
    TAviForm& f = form();
    const std::string a = skriv("a.mp3", "ID3\x03");
    headless::atProcessMessagesCall(1, [&f] { f.userClose(); });
    headless::queueOpenDialogResult(std::vector<std::string>{a, a, a});
    f.ppna1Click();
    EXPECT_EQ(headless::processMessagesCalls(), 1);
    EXPECT_EQ(f.FilmLista.subItem(0, 1), "MP3-ljud");
    EXPECT_EQ(f.FilmLista.subItemCount(1), 0);
    EXPECT_EQ(f.FilmLista.subItemCount(2), 0);
    EXPECT_EQ(f.caption(), "Klippvy 0.2");
    EXPECT_EQ(Application::title(), "Klippvy");
    EXPECT_TRUE(vilar(f));
}

TEST_F(CheckCommandTest, AnErrorOutsideTheFileCheckStillEndsTheBusyState)
{
    TAviForm& f = form();
    const std::string a = skriv("a.mp3", "ID3\x03");
    headless::atProcessMessagesCall(1, [] { throw std::runtime_error("oväntat"); });
    headless::queueOpenDialogResult(std::vector<std::string>{a, a});
    EXPECT_THROW(f.ppna1Click(), std::runtime_error);
    EXPECT_EQ(f.caption(), "Klippvy 0.2");
    EXPECT_EQ(Application::title(), "Klippvy");
    EXPECT_TRUE(vilar(f));
}

} // namespace
