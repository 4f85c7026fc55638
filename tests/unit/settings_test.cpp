// The settings across starts, the previewer choice and "Spela upp".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app_fixture.h"
#include "platform/front/application.h"
#include "platform/base/error.h"
#include "platform/system/registry.h"

namespace headless = platform::headless;

namespace {
// Must name the same key as the section written by prefixSystemReg, which spells it without the
// leading backslash.
const char* const kKey = "\\Software\\Kanalgrus\\Klippvu";

// A whole system.reg with only the program's key in it. The values are given as lines in the
// file's own syntax, so a test can also write a value of the wrong type.
std::string prefixSystemReg(const std::string& values)
{
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
           "[Software\\\\Kanalgrus\\\\Klippvu] 1700000000\n" +
           values + "\n";
}
} // namespace

// Two files matter here: the prefix's system.reg, which writePrefix fills as if settings were
// already there, and the program's own under config()/klippvy, where its stores go. Most tests
// make a new form for each start and look at what the last one left.
class SettingsTest : public AppFixture {
protected:
    // Must come before makeForm, as the form takes its settings while it starts. Dropping the
    // cache makes the next read see the new file.
    void writePrefix(const std::string& values)
    {
        testsupport::writeFile(prefix() + "/system.reg", prefixSystemReg(values));
        platform::posix::forgetCachedRegistry();
    }
    // Reads a stored value the way the program does, from a fresh start.
    std::pair<int, std::string> stored()
    {
        // Without this the answer could come from memory and would not show what reached the disk.
        platform::posix::forgetCachedRegistry();
        platform::Registry reg(platform::RootKey::LocalMachine);
        // Opened read-only, so that asking does not create the key whose absence a test wants to
        // see.
        if (!reg.openKeyReadOnly(kKey))
            return {-1, "<no key>"};
        return {reg.valueExists("CheckMPEG") ? reg.readInteger("CheckMPEG") : -1,
                reg.valueExists("Previewer") ? reg.readString("Previewer") : "<none>"};
    }
};

// A first start without settings: the box is ticked, no previewer is set, and the missing key is
// not reported.
TEST_F(SettingsTest, NoKeyStartsTickedWithoutPreviewer)
{
    TAviForm& f = makeForm();
    EXPECT_TRUE(f.CMPEG.checked());
    EXPECT_EQ(f.PreviewerPath, "");
    EXPECT_EQ(f.caption(), "Klippvy 0.2");
    EXPECT_TRUE(headless::messageBoxes().empty());
}

// The caption shows only the last part of the previewer's path, and a path with backslashes is
// split as well.
TEST_F(SettingsTest, LoadTakesBothValues)
{
    writePrefix("\"CheckMPEG\"=dword:00000000\n\"Previewer\"=\"C:\\\\Program\\\\Spelare\\\\spela.exe\"");
    TAviForm& f = makeForm();
    EXPECT_FALSE(f.CMPEG.checked());
    EXPECT_EQ(f.PreviewerPath, "C:\\Program\\Spelare\\spela.exe");
    EXPECT_EQ(f.caption(), "Klippvy 0.2 [spela.exe]");
}

// The value 7 ticks the box just as 1 would. An empty previewer counts as none, so the caption
// gets no brackets.
TEST_F(SettingsTest, AnyNonZeroValueTicksAndAnEmptyPreviewerKeepsTheCaption)
{
    writePrefix("\"CheckMPEG\"=dword:00000007\n\"Previewer\"=\"\"");
    TAviForm& f = makeForm();
    EXPECT_TRUE(f.CMPEG.checked());
    EXPECT_EQ(f.caption(), "Klippvy 0.2");
}

// In the first case the start stops at CheckMPEG, in the second only at Previewer, after CheckMPEG
// was read. Either way the message names the value and the codec entries stay blank.
TEST_F(SettingsTest, WrongTypeIsShownAndSkipsTheRestOfStart)
{
    const struct {
        const char* values;
        const char* name;
    } cases[] = {
        {"\"CheckMPEG\"=\"1\"", "CheckMPEG"},
        {"\"CheckMPEG\"=dword:00000000\n\"Previewer\"=dword:00000001", "Previewer"},
    };
    // The box for such an error has the application's title as its caption, so the title is set to
    // a known text first.
    platform::Application::setTitle("Klippvy");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        // Clears the boxes of the previous case, so that exactly one is expected in each round.
        headless::reset();
        writePrefix(c.values);
        TAviForm& f = makeForm("[XVID]\nDesc=Xvid\n");
        ASSERT_EQ(headless::messageBoxes().size(), 1u);
        EXPECT_EQ(headless::messageBoxes()[0].caption, "Klippvy");
        EXPECT_NE(headless::messageBoxes()[0].text.find(c.name), std::string::npos);
        EXPECT_EQ(f.caption(), "Klippvy 0.2");
        // The section names were read, the entries never filled.
        EXPECT_EQ(f.AntalCodecs, 1);
        EXPECT_EQ(f.Codecs[0].FourCC, "");
        EXPECT_EQ(f.Codecs[0].Namn, "");
    }
}

// A settings file of the program's own that cannot be parsed costs neither
// the catalogue nor the next store: it is moved aside and said once.
TEST_F(SettingsTest, AnUnparsableSettingsFileIsMovedAsideAndStartUpGoesOn)
{
    const std::string own = config() + "/klippvy/system.reg";
    // The text of Previewer has no closing quote, which is what makes the file unparsable.
    const std::string broken = "WINE REGISTRY Version 2\n\n[Software\\\\Kanalgrus\\\\Klippvu] 1\n\"Previewer\"=\"/usr/bin/x\n";
    testsupport::writeFile(own, broken);
    {
        TAviForm& f = makeForm("[XVID]\nDesc=Xvid\n");
        ASSERT_EQ(headless::messageBoxes().size(), 1u);
        EXPECT_EQ(headless::messageBoxes()[0].caption, "Fel!");
        EXPECT_NE(headless::messageBoxes()[0].text.find(own), std::string::npos);
        // The codec is found, so the start went on past the settings, unlike after a value of the
        // wrong type.
        EXPECT_EQ(f.CodecNamn("xvid"), "Xvid");
        EXPECT_TRUE(f.CMPEG.checked());
        // Unticks the box, so that the 0 found below must come from this store; the default would
        // have been 1.
        f.CMPEGClick();
        f.userClose();
    }
    // The new name has a part after "system.reg.broken-" that is not fixed, so the directory is
    // searched by the beginning of the name.
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(config() + "/klippvy"))
        if (entry.path().filename().string().rfind("system.reg.broken-", 0) == 0)
            aside.push_back(entry.path().string());
    ASSERT_EQ(aside.size(), 1u);
    // The moved file must keep its contents byte for byte, so that the user's settings can still
    // be recovered from it.
    EXPECT_EQ(testsupport::readFile(aside[0]), broken);
    EXPECT_EQ(stored(), (std::pair<int, std::string>{0, ""}));
    // The second start reads the file written by the close above, so it has nothing left to
    // report.
    headless::reset();
    makeForm();
    EXPECT_TRUE(headless::messageBoxes().empty()) << "said once";
}

// Storing the settings fails: the error is shown and the window stays open.
TEST_F(SettingsTest, ACloseQueryThatRaisesKeepsTheWindowOpen)
{
    platform::Application::setTitle("Klippvy");
    TAviForm& f = makeForm();
    f.show();
    // Stands in for the form's own close query, so the error can be raised without a full disk. It
    // must end in a message box and count as a refusal to close.
    f.onCloseQuery = []() -> bool { throw platform::Error("Kan inte skriva registerfilen \"x\": disken är full"); };
    f.userClose();
    EXPECT_TRUE(f.showing());
    EXPECT_EQ(headless::quitCalls(), 0);
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0].text, "Kan inte skriva registerfilen \"x\": disken är full");
    EXPECT_EQ(headless::messageBoxes()[0].caption, "Klippvy");
}

// Closing the window stores the settings; the menu item Avsluta1 ends the program without storing.
// The starts build on each other, so each check also depends on the blocks before it.
TEST_F(SettingsTest, CloseStoresAndQuitDoesNot)
{
    {
        TAviForm& f = makeForm();
        f.CMPEGClick();
        f.Avsluta1.userClick();
    }
    // Not even the key was created, though the box had been clicked.
    EXPECT_EQ(stored().second, "<no key>");
    {
        TAviForm& f = makeForm();
        f.CMPEGClick();
        f.PreviewerPath = "/usr/bin/spelare";
        f.userClose();
        EXPECT_TRUE(f.isClosed());
    }
    // The box starts ticked, so one click stores 0.
    EXPECT_EQ(stored(), (std::pair<int, std::string>{0, "/usr/bin/spelare"}));
    {
        TAviForm& f = makeForm();
        EXPECT_FALSE(f.CMPEG.checked());
        EXPECT_EQ(f.caption(), "Klippvy 0.2 [spelare]");
        f.CMPEGClick();
        f.PreviewerPath.clear();
        f.Avsluta1.userClick(); // changes are not stored on this path
    }
    // Still the values of the second start: the third one changed both but left through the menu.
    EXPECT_EQ(stored(), (std::pair<int, std::string>{0, "/usr/bin/spelare"}));
    {
        TAviForm& f = makeForm();
        f.PreviewerPath.clear();
        f.userClose(); // an empty previewer is stored too
    }
    EXPECT_EQ(stored(), (std::pair<int, std::string>{0, ""}));
}

// Here the close query itself finds that the key cannot be opened and lets the window close. Only
// an error raised out of the query keeps it open, as in the test above.
TEST_F(SettingsTest, ClosingWhenTheKeyCannotBeWrittenIsSilent)
{
    // The settings directory is a file, so the key cannot be created.
    testsupport::writeFile(config(), "not a directory");
    TAviForm& f = makeForm();
    f.userClose();
    EXPECT_TRUE(f.isClosed());
    EXPECT_TRUE(headless::messageBoxes().empty());
}

TEST_F(SettingsTest, ChoosingThePreviewer)
{
    TAviForm& f = makeForm();
    // The answer is queued before the click, because the click opens the dialog and takes its
    // result at once.
    headless::queueOpenDialogResult(std::vector<std::string>{"/opt/spelare/bin/visa"});
    f.VljPreviewer1.userClick();
    ASSERT_EQ(headless::openDialogs().size(), 1u);
    EXPECT_EQ(headless::openDialogs()[0].filter, "Program|*.exe|*.part|Alla filer|*.*");
    EXPECT_EQ(headless::openDialogs()[0].title, "Välj ett program för att Previewa filmer med...");
    EXPECT_FALSE(headless::openDialogs()[0].multiSelect);
    EXPECT_EQ(f.PreviewerPath, "/opt/spelare/bin/visa");
    EXPECT_EQ(f.caption(), "Klippvy 0.2 [visa]");

    // An empty answer is a cancelled dialog, which must leave both the previewer and the caption
    // as they were.
    headless::queueOpenDialogResult(std::nullopt);
    f.VljPreviewer1.userClick();
    EXPECT_EQ(f.PreviewerPath, "/opt/spelare/bin/visa");
    EXPECT_EQ(f.caption(), "Klippvy 0.2 [visa]");
}

// The previewer runs as a process of its own, so these tests learn what it was given from a file
// that it writes.
class PlayTest : public AppFixture {
protected:
    // A previewer that writes its arguments, one per line, to args.txt; the
    // file appears whole, so its existence means it is complete.
    std::string makeRecorder()
    {
        // The script writes to args.txt.part and renames it when done, so waitForArgs can never
        // read half a list.
        const std::string script = dir().file("recorder.sh");
        const std::string args = dir().file("args.txt");
        testsupport::writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + args +
                                           ".part\" && mv \"" + args + ".part\" \"" + args + "\"\n");
        // A written file is not executable by itself, and without this the previewer could not be
        // started.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }
    // Looks every 10 ms, up to 1000 times, so it waits about ten seconds at most before it reads
    // the file anyway.
    std::string waitForArgs()
    {
        const std::string path = dir().file("args.txt");
        for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return testsupport::readFile(path);
    }
};

// The name holds spaces, quotes, a semicolon and a command substitution. A shell would split it or
// run part of it; handed over as one argument it comes back as a single line, unchanged.
TEST_F(PlayTest, FilmPathReachesThePreviewerAsOneArgument)
{
    TAviForm& f = makeForm();
    f.PreviewerPath = makeRecorder();
    const std::string film = dir().file("-en film \"med\" ; $(touch hackad) åäö.avi");
    testsupport::writeFile(film, "RIFF");
    f.FilmLista.addRow(film);
    f.FilmLista.setSelectedRow(0);
    f.Play.userClick();
    EXPECT_EQ(waitForArgs(), film + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir().file("hackad")));
    EXPECT_TRUE(headless::messageBoxes().empty());
}

// Each click lacks one condition while the other two hold: a selected row, an existing previewer,
// an existing film. None of them may start anything or show a message.
TEST_F(PlayTest, NothingHappensWithoutAllConditions)
{
    TAviForm& f = makeForm();
    const std::string film = dir().file("film.avi");
    testsupport::writeFile(film, "RIFF");
    f.FilmLista.addRow(film);

    f.PreviewerPath = makeRecorder();
    f.Play.userClick(); // no row selected
    f.FilmLista.setSelectedRow(0);
    f.PreviewerPath = dir().file("gone.sh");
    f.Play.userClick(); // previewer missing
    // Puts back a previewer that works, so that the missing film is the only thing left to stop
    // the third click.
    f.PreviewerPath = makeRecorder();
    f.FilmLista.setCaption(0, dir().file("gone.avi"));
    f.Play.userClick(); // film missing
    // A previewer started by mistake would need a moment to write its file. Checking at once could
    // miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(dir().file("args.txt")));
    EXPECT_TRUE(headless::messageBoxes().empty());
}

TEST_F(PlayTest, APreviewerThatCannotStartGivesTheMessage)
{
    TAviForm& f = makeForm();
    const std::string film = dir().file("film.avi");
    testsupport::writeFile(film, "RIFF");
    // The file exists, so the click gets past the check that stays silent in the test above. It is
    // not executable, so the start itself fails and gives the message.
    f.PreviewerPath = dir().file("not-a-program.txt");
    testsupport::writeFile(f.PreviewerPath, "plain text");
    f.FilmLista.addRow(film);
    f.FilmLista.setSelectedRow(0);
    f.Play.userClick();
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0].text,
              "Det gick inte att starta det program som är associerat med den vald filtypen!");
    EXPECT_EQ(headless::messageBoxes()[0].caption, "Fel!");
}

// The container setting is kept with the other two: stored on close, taken
// at start, and ticked when the stored settings are older than it.
TEST_F(SettingsTest, TheContainerSettingIsStoredWithTheOthers)
{
    // Settings from before the container setting existed: the other two are there, ReadContainers
    // is not.
    writePrefix("\"CheckMPEG\"=dword:00000000\n\"Previewer\"=\"spela.exe\"");
    {
        TAviForm& f = makeForm();
        EXPECT_TRUE(f.ReadContainers.checked());
        f.ReadContainers.userClick();
        EXPECT_FALSE(f.ReadContainers.checked());
        f.userClose();
    }
    // The values are read back from disk, not from what the form left in memory.
    platform::posix::forgetCachedRegistry();
    {
        platform::Registry reg(platform::RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKeyReadOnly(kKey));
        EXPECT_EQ(reg.readInteger("ReadContainers"), 0);
        // The two older values came from the prefix's file and must survive the store that adds
        // the third.
        EXPECT_EQ(reg.readInteger("CheckMPEG"), 0);
        EXPECT_EQ(reg.readString("Previewer"), "spela.exe");
    }
    {
        // The last start shows that the stored 0 wins over the ticked default that the first start
        // used.
        TAviForm& f = makeForm();
        EXPECT_FALSE(f.ReadContainers.checked());
        EXPECT_FALSE(f.CMPEG.checked());
    }
}
