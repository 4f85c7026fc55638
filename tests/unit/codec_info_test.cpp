// The list's popup and the codec information dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.h"
#include "avi_builder.h"
#include "pe_builder.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"

namespace headless = platform::headless;

// Drives the list's popup and the codec information dialog through simulated clicks, then reads
// the captions and enabled states that result. The usual path is a codec list given to makeForm, a
// selected row whose codec text is matched against the Desc values, a click on Info, and the
// labels of the shared dialog InfoFrm. Driver files are written under a fake Windows system
// directory inside the fixture's prefix, so the status and version lines depend on what a test
// puts there. Failures are observed as recorded message boxes, whose count accumulates within a
// test.
class CodecInfoTest : public AppFixture {
protected:
    std::string systemDir() const { return prefix() + "/drive_c/windows/system32/"; }

    // Builds the form with three entries chosen for their differences: XVID is complete, NODL has
    // an empty driver and home page, and XVI2 repeats the Desc of XVID with another driver. The
    // repeated name lets a test tell whether the first match wins. The system directory is created
    // too, so tests can write drivers into it directly.
    TAviForm& formWithCodecs()
    {
        std::filesystem::create_directories(systemDir());
        return makeForm("[XVID]\nDesc=Xvid & co\nDLL=xvidvfw.dll\nHomepage=https://www.xvid.com\n"
                        "[NODL]\nDesc=No driver\nDLL=\nHomepage=\n"
                        "[XVI2]\nDesc=Xvid & co\nDLL=second.dll\n");
    }

    // Adds a row as it looks once examined and selects it, since the popup and the dialog work on
    // the selected row. The order of the sub-items matters: index 0 takes the size and index 1 the
    // codec text that is looked up.
    int addRow(TAviForm& f, const std::string& path, const std::string& codec)
    {
        const int row = f.FilmLista.addRow(path);
        f.FilmLista.addSubItem(row, "1 KB");
        f.FilmLista.addSubItem(row, codec);
        f.FilmLista.setSelectedRow(row);
        return row;
    }
};

// Goes through the popup states in turn: no selection, a row without sub-items, a known codec, and
// a name differing only in case. The popup is reopened after each change because the enabled
// states are read after it opens. Play needs just a selected row, while Info also needs a matching
// entry.
TEST_F(CodecInfoTest, PopupEnablingFollowsTheSelection)
{
    TAviForm& f = formWithCodecs();
    f.HgKlick.userPopup();
    EXPECT_FALSE(f.Play.enabled());
    EXPECT_FALSE(f.Info.enabled());

    // A row of a running batch, not examined yet, has no sub-items.
    f.FilmLista.addRow("/film/pending.avi");
    f.FilmLista.setSelectedRow(0);
    f.HgKlick.userPopup();
    EXPECT_TRUE(f.Play.enabled());
    EXPECT_FALSE(f.Info.enabled());

    addRow(f, "/film/a.avi", "Xvid & co");
    f.HgKlick.userPopup();
    EXPECT_TRUE(f.Info.enabled());

    addRow(f, "/film/b.avi", "xvid & co"); // exact match only
    f.HgKlick.userPopup();
    EXPECT_FALSE(f.Info.enabled());
    EXPECT_TRUE(headless::messageBoxes().empty());
}

TEST_F(CodecInfoTest, DialogShowsTheFirstEntryOfTheName)
{
    TAviForm& f = formWithCodecs();
    // The content is deliberately not an executable: being present is enough for the installed
    // line, while the version line falls back to its no-version text.
    testsupport::writeFile(systemDir() + "xvidvfw.dll", "not a PE file");
    const std::string film = dir().file("film & ljud.avi");
    addRow(f, film, "Xvid & co");
    f.Info.userClick();

    TInfoFrm& d = *InfoFrm;
    EXPECT_TRUE(d.showing());
    EXPECT_EQ(d.FilLBL.caption(), film);
    // The id must be XVID, not XVI2, although both entries carry this name.
    EXPECT_EQ(d.CodecLBL.caption(), "Xvid & co  (FourCC-id: XVID)");
    EXPECT_EQ(d.CodecStatLBL.caption(), "Finns installerad på datorn  (" + systemDir() + "xvidvfw.dll)");
    EXPECT_EQ(d.CodecVerLBL.caption(), "Filen innehåller ingen versionsinfo!");
    EXPECT_EQ(d.CodecWWWLBL.caption(), "https://www.xvid.com");
    EXPECT_TRUE(d.CodecWWWLBL.enabled());
    // The film does not exist: nothing learnt, no audio name.
    EXPECT_EQ(d.LjudStreams.caption(), "0");
    EXPECT_EQ(d.AVIFrames.caption(), "0");
    EXPECT_EQ(d.LjudCodec.caption(), "");
}

TEST_F(CodecInfoTest, VersionLineFromTheDriversVersionResource)
{
    pebuilder::PeOptions without;
    without.withVersion = false;
    pebuilder::PeOptions high;
    high.version = {65535, 0, 40000, 1};
    const struct {
        const char* what;
        std::string driver;
        const char* line;
    } cases[] = {
        {"version 1.2.3.4", pebuilder::peFile(), " Version: 1.2.3.4"},
        {"16-bit halves unsigned", pebuilder::peFile(high), " Version: 65535.0.40000.1"},
        {"PE without a version resource", pebuilder::peFile(without), "Filen innehåller ingen versionsinfo!"},
    };
    TAviForm& f = formWithCodecs();
    addRow(f, "/film/a.avi", "Xvid & co");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(systemDir() + "xvidvfw.dll", c.driver);
        f.Info.userClick();
        EXPECT_EQ(InfoFrm->CodecVerLBL.caption(), c.line);
        EXPECT_EQ(InfoFrm->CodecStatLBL.caption(), "Finns installerad på datorn  (" + systemDir() + "xvidvfw.dll)");
    }
}

// The Windows installation finds its files whatever the case of their names;
// the line names the driver as the list gives it.
TEST_F(CodecInfoTest, DriverIsFoundWhateverTheCaseOfItsName)
{
    TAviForm& f = formWithCodecs();
    addRow(f, "/film/a.avi", "Xvid & co");
    const std::string line = "Finns installerad på datorn  (" + systemDir() + "xvidvfw.dll)";
    const std::string missing = "Finns INTE installerad på datorn  (" + systemDir() + "xvidvfw.dll)";

    // This directory stays in place for the rest of the test. The later lookup must therefore pass
    // over it and go on to the file whose name also matches when case is ignored.
    std::filesystem::create_directory(systemDir() + "XVIDVFW.DLL"); // a directory is no driver
    f.Info.userClick();
    EXPECT_EQ(InfoFrm->CodecStatLBL.caption(), missing);

    testsupport::writeFile(systemDir() + "XviDVfw.Dll", pebuilder::peFile());
    f.Info.userClick();
    EXPECT_EQ(InfoFrm->CodecStatLBL.caption(), line);
    EXPECT_EQ(InfoFrm->CodecVerLBL.caption(), " Version: 1.2.3.4");

    std::filesystem::remove(systemDir() + "XviDVfw.Dll");
    // One letter off in the extension: ignoring case must not turn into a looser match.
    testsupport::writeFile(systemDir() + "xvidvfw.dlx", pebuilder::peFile());
    f.Info.userClick();
    EXPECT_EQ(InfoFrm->CodecStatLBL.caption(), missing);
}

// A film that exists but cannot be read: the error is shown and the
// dialog keeps saying it is checking.
TEST_F(CodecInfoTest, FilmThatCannotBeReadLeavesTheDialogChecking)
{
    TAviForm& f = formWithCodecs();
    const std::string film = write("film.avi", avibuilder::build({}));
    addRow(f, film, "Xvid & co");
    platform::setFileOpenerForTesting([](const std::string& p) -> std::unique_ptr<platform::FileSource> {
        throw platform::Error("Kan inte öppna filen \"" + p + "\": in- eller utmatningsfel");
    });
    f.Info.userClick();
    platform::setFileOpenerForTesting({});
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0].text, "Kan inte öppna filen \"" + film + "\": in- eller utmatningsfel");
    EXPECT_TRUE(InfoFrm->showing());
    EXPECT_EQ(InfoFrm->LjudStreams.caption(), "Kollar...");
    EXPECT_EQ(InfoFrm->AVIFrames.caption(), "Kollar...");

    // The next request for a readable film fills them in.
    f.Info.userClick();
    EXPECT_EQ(InfoFrm->AVIFrames.caption(), "250");
}

TEST_F(CodecInfoTest, MissingDriverAndEmptyDriverName)
{
    TAviForm& f = formWithCodecs();
    addRow(f, "/film/a.avi", "No driver");
    f.Info.userClick();
    TInfoFrm& d = *InfoFrm;
    // With an empty driver name the path shown is the system directory itself. That directory
    // exists, yet it does not count as an installed driver.
    EXPECT_EQ(d.CodecStatLBL.caption(), "Finns INTE installerad på datorn  (" + systemDir() + ")");
    EXPECT_EQ(d.CodecVerLBL.caption(), "");
    EXPECT_EQ(d.CodecWWWLBL.caption(), "");
    EXPECT_FALSE(d.CodecWWWLBL.enabled());
}

// A driver name is a file name in the system directory: one that leads out
// of it names no installed driver, even where a file is at the end of it.
TEST_F(CodecInfoTest, DriverNameThatLeadsOutOfTheSystemDirectoryIsNotInstalled)
{
    std::filesystem::create_directories(systemDir());
    write("prefix/drive_c/windows/outside.dll", "MZ");
    const char* const names[] = {"../outside.dll", "..\\outside.dll", "..", "C:outside.dll", "/etc/passwd"};
    std::string codecs;
    for (std::size_t i = 0; i < std::size(names); ++i)
        codecs += "[C00" + std::to_string(i) + "]\nDesc=Codec " + std::to_string(i) + "\nDLL=" + names[i] + "\n";
    TAviForm& f = makeForm(codecs);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        addRow(f, "/film/a.avi", "Codec " + std::to_string(i));
        f.Info.userClick();
        EXPECT_EQ(InfoFrm->CodecStatLBL.caption().rfind("Finns INTE installerad på datorn  (", 0), 0u)
            << InfoFrm->CodecStatLBL.caption();
        EXPECT_EQ(InfoFrm->CodecVerLBL.caption(), "");
    }
}

// The link's tooltip shows the address the browser would be handed, and
// only the plain text for one that is refused.
TEST_F(CodecInfoTest, LinkTooltipShowsTheAddressOpened)
{
    std::filesystem::create_directories(systemDir());
    TAviForm& f = makeForm("[AAAA]\nDesc=A\nHomepage=www.example.org\n[BBBB]\nDesc=B\nHomepage=www.@evil.example\n");
    addRow(f, "/film/a.avi", "A");
    f.Info.userClick();
    EXPECT_EQ(InfoFrm->CodecWWWLBL.hint(), "Klicka för att gå till hemsidan: http://www.example.org");
    addRow(f, "/film/b.avi", "B");
    f.Info.userClick();
    EXPECT_EQ(InfoFrm->CodecWWWLBL.hint(), "Klicka för att gå till hemsidan");
}

// A codec text without an entry must end in the message alone, with the dialog left hidden.
TEST_F(CodecInfoTest, NoMatchingEntryGivesTheMessage)
{
    TAviForm& f = formWithCodecs();
    addRow(f, "/film/a.avi", "Okänd CODEC [abcd]");
    f.Info.userClick();
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0].text, "Ingen CODEC-info funnen!");
    EXPECT_EQ(headless::messageBoxes()[0].caption, "Meddelande");
    EXPECT_FALSE(InfoFrm->showing());
}

TEST_F(CodecInfoTest, OkHidesAndTheDialogIsReused)
{
    TAviForm& f = formWithCodecs();
    addRow(f, "/film/a.avi", "No driver");
    f.Info.userClick();
    // Kept for comparison after the second request: the button hides the dialog without replacing
    // it, so the pointer must still be the same.
    TInfoFrm* first = InfoFrm;
    first->OkBtn.userClick();
    EXPECT_FALSE(first->showing());
    f.Info.userClick();
    EXPECT_EQ(InfoFrm, first);
    EXPECT_TRUE(first->showing());
}

// Checks the dialog as makeForm leaves it, before any request, which is why placeholder captions
// such as "_Filens namn_" are expected.
TEST_F(CodecInfoTest, DialogLayout)
{
    makeForm();
    TInfoFrm& d = *InfoFrm;
    EXPECT_EQ(d.caption(), "CODEC-information");
    EXPECT_EQ(d.clientWidth(), 653);
    EXPECT_EQ(d.clientHeight(), 253);
    EXPECT_EQ(d.borderStyle(), platform::BorderStyle::FixedDialog);
    EXPECT_FALSE(d.showing());
    EXPECT_EQ(d.FilLBL.caption(), "_Filens namn_");
    EXPECT_EQ(d.Label4.caption(), "Vart kan jag ladda ner denna codec?");
    EXPECT_TRUE(d.Label4.font().bold);
    // Codec names may contain an ampersand, as in "Xvid & co"; with accelerator handling on, the
    // label would treat it as a prefix character and not draw it.
    EXPECT_FALSE(d.CodecLBL.showAccelChar());
    EXPECT_EQ(d.CodecWWWLBL.hint(), "Klicka för att gå till hemsidan");
    EXPECT_EQ(d.OkBtn.caption(), "Okej!");
    EXPECT_TRUE(d.OkBtn.isDefault());
    EXPECT_EQ(d.GroupBox1.caption(), "AVI-info");
    EXPECT_EQ(d.LjudCodec.caption(), "X");
    EXPECT_EQ(d.Label7.bounds().left, 8);
    EXPECT_EQ(d.Label7.bounds().top, 48);
}

TEST_F(CodecInfoTest, HomePageLinkOpensOnlyWebAddresses)
{
    makeForm();
    TInfoFrm& d = *InfoFrm;
    d.CodecWWWLBL.setCaption("Unknown");
    d.CodecWWWLBL.setEnabled(true);
    d.CodecWWWLBL.userClick();
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0].text, "Det gick inte att starta webbläsaren");
    EXPECT_EQ(headless::messageBoxes()[0].caption, "Fel!");

    // A web address whose opener finds no browser is told the same way.
    const std::string opener = write("opener.sh", "#!/bin/sh\nexit 3\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    {
        testsupport::ScopedEnv noBrowser("KLIPPVY_URL_OPENER", opener);
        d.CodecWWWLBL.setCaption("https://www.xvid.example/");
        d.CodecWWWLBL.userClick();
    }
    ASSERT_EQ(headless::messageBoxes().size(), 2u);
    EXPECT_EQ(headless::messageBoxes()[1].text, "Det gick inte att starta webbläsaren");

    d.CodecWWWLBL.setEnabled(false); // a disabled link does not react
    d.CodecWWWLBL.userClick();
    EXPECT_EQ(headless::messageBoxes().size(), 2u);
}

// A row of a running batch has no codec text yet: it names no catalogue
// entry, not even one whose name is empty. A row whose codec text is empty
// does name such an entry.
TEST_F(CodecInfoTest, RowWithoutCodecTextNamesNoEntry)
{
    TAviForm& f = makeForm("[NONA]\nDesc=\nDLL=none.dll\n");
    // Guards the premise: an empty Desc must be loaded as an entry with an empty name, or the
    // checks below would prove nothing.
    ASSERT_EQ(f.Codecs[0].Namn, "");
    f.FilmLista.setSelectedRow(f.FilmLista.addRow("/film/pending.avi"));
    f.HgKlick.userPopup();
    EXPECT_TRUE(f.Play.enabled());
    EXPECT_FALSE(f.Info.enabled());
    f.InfoClick(); // as when the row was chosen while the popup was open
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0].text, "Ingen CODEC-info funnen!");
    EXPECT_FALSE(InfoFrm->showing());

    // Here the codec sub-item exists but is empty, unlike the pending row above, and so it matches
    // the entry with the empty name.
    addRow(f, "/film/a.avi", "");
    f.HgKlick.userPopup();
    EXPECT_TRUE(f.Info.enabled());
    f.Info.userClick();
    // The caption starts with the two separating spaces because the name before them is empty.
    EXPECT_EQ(InfoFrm->CodecLBL.caption(), "  (FourCC-id: NONA)");
}

// A film read by its container fills the dialog's group from its own reader
// and names the format in its caption; an AVI after it gets "AVI-info" back,
// and with the container setting unticked the film is re-read as an AVI.
TEST_F(CodecInfoTest, AFilmReadByItsContainerFillsTheGroupFromItsReader)
{
    TAviForm& f = makeForm("[H264]\nDesc=H.264\nDLL=h264.dll\n[XVID]\nDesc=Xvid\nDLL=xvidvfw.dll\n");
    const std::string mp4 = std::string(KLIPPVY_FIXTURES) + "/h264_aac_25.mp4";
    f.KollaFil(mp4, f.FilmLista.addRow(mp4));
    f.FilmLista.setSelectedRow(0);
    f.HgKlick.userPopup();
    ASSERT_TRUE(f.Info.enabled());
    f.Info.userClick();
    TInfoFrm& d = *InfoFrm;
    EXPECT_EQ(d.GroupBox1.caption(), "MP4-info");
    EXPECT_EQ(d.LjudStreams.caption(), "1");
    EXPECT_EQ(d.AVIFrames.caption(), "50");
    EXPECT_EQ(d.LjudCodec.caption(), "AAC");

    const std::string avi = std::string(KLIPPVY_FIXTURES) + "/xvid_mp3.avi";
    f.KollaFil(avi, f.FilmLista.addRow(avi));
    f.FilmLista.setSelectedRow(1);
    f.Info.userClick();
    EXPECT_EQ(d.GroupBox1.caption(), "AVI-info");
    EXPECT_EQ(d.LjudCodec.caption(), "MPEG Layer 3");

    f.ReadContainers.userClick();
    f.FilmLista.setSelectedRow(0);
    f.Info.userClick();
    EXPECT_EQ(d.GroupBox1.caption(), "AVI-info");
    EXPECT_EQ(d.AVIFrames.caption(), "0");
}
