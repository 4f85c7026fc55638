// The main window on the headless backend: layout, menus, busy state,
// Escape, the small commands and the captions.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "platform/front/application.h"
#include "platform/ui/headless/headless.h"

using platform::MessageResult;
namespace headless = platform::headless;

// The tests drive the main window the way a user would, with simulated clicks and key presses, and
// then read the state of its controls directly. The window tests start from makeForm, so they see
// the startup state unless they change it themselves. Message boxes go through the headless
// backend: an answer is queued before the click that needs it, and the boxes shown are read back
// from a list afterwards. No scan runs here, so the busy state and the Avbrytbar flag are set by
// hand. The last test needs no window and checks fileNamePart alone.
class MainWindowTest : public AppFixture {};

TEST_F(MainWindowTest, WindowLayoutAndColumns)
{
    TAviForm& f = makeForm();
    EXPECT_EQ(f.caption(), "Klippvy 0.2");
    EXPECT_EQ(f.bounds().width, 716);
    EXPECT_EQ(f.bounds().height, 480);
    EXPECT_EQ(f.placement(), platform::Placement::ScreenCenter);
    EXPECT_TRUE(f.keyPreview());
    EXPECT_EQ(f.Status.bounds().height, 26);
    EXPECT_EQ(f.Status.dock(), platform::Dock::Bottom);
    // 500 is only the starting maximum: a scan of a film that is not empty replaces it with the
    // film's size in bytes.
    EXPECT_EQ(f.Status.maxValue(), 500);
    EXPECT_EQ(f.Status.progress(), 0);
    EXPECT_FALSE(f.Status.showText());
    EXPECT_EQ(f.Status.backColour(), platform::colours::Silver);
    EXPECT_EQ(f.FilmLista.dock(), platform::Dock::Fill);

    struct Col {
        const char* caption;
        platform::Align align;
        int width, minWidth;
        bool fills;
    };
    using platform::Align;
    const Col expected[] = {
        {"Filnamn", Align::Left, 50, 50, true},          {"Storlek", Align::Right, 50, 40, false},
        {"CODEC/Format", Align::Center, 230, 40, false}, {"Upplösning", Align::Center, 65, 20, false},
        {"Längd", Align::Left, 58, 10, false},           {"FPS", Align::Left, 45, 20, false},
        {"Ljud", Align::Right, 32, 0, false},
    };
    // This must stop the test on a mismatch, because the loop indexes the real columns by the
    // length of the expected table and would run past a shorter list.
    ASSERT_EQ(f.FilmLista.columns().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& c = f.FilmLista.columns()[i];
        EXPECT_EQ(c.caption, expected[i].caption) << i;
        EXPECT_EQ(c.align, expected[i].align) << i;
        EXPECT_EQ(c.minWidth, expected[i].minWidth) << i;
        EXPECT_EQ(c.fillsFreeWidth, expected[i].fills) << i;
        // A column that fills the free width gets its size from the room left in the list, so the
        // 50 given for "Filnamn" is never compared.
        if (!expected[i].fills) {
            EXPECT_EQ(c.width, expected[i].width) << i;
        }
    }
}

TEST_F(MainWindowTest, MenusHaveTheirCaptionsInOrder)
{
    TAviForm& f = makeForm();
    // Collecting the captions into one vector lets a single comparison check number, order and
    // text together; separators take part as "-".
    auto captions = [](const std::vector<platform::MenuItem*>& items) {
        std::vector<std::string> out;
        for (auto* i : items)
            out.push_back(i->caption());
        return out;
    };
    using V = std::vector<std::string>;
    // The parentheses around the braced list keep the preprocessor from splitting it at its commas
    // into extra macro arguments.
    EXPECT_EQ(captions(f.Menyn.items()), (V{"&Arkiv", "Listan", "Inställningar", "&Hjälp"}));
    EXPECT_EQ(captions(f.Arkiv1.items()), (V{"&Kontrollera fil(er)...", "-", "&Avsluta"}));
    EXPECT_EQ(captions(f.Listan1.items()), (V{"Rensa..."}));
    EXPECT_EQ(captions(f.Instllningar1.items()),
              (V{"Kolla längd på MPEG-filer", "Läs MP4, MKV och andra filmformat", "-",
                 "Välj Uppspelnings(förhandsgransknings)program..."}));
    EXPECT_EQ(captions(f.Hjlp1.items()), (V{"&Om Klippvy..."}));
    EXPECT_EQ(captions(f.HgKlick.items()), (V{"Spela upp/Förhandsgranska", "-", "Codec-info..."}));
    EXPECT_TRUE(f.N1.isSeparator());
    EXPECT_TRUE(f.CMPEG.checked());
    EXPECT_TRUE(f.ReadContainers.checked());
    EXPECT_EQ(f.FilmLista.popupMenu(), &f.HgKlick);
}

TEST_F(MainWindowTest, CheckOptionToggles)
{
    TAviForm& f = makeForm();
    // The option is ticked from the start, so the first click clears it and the second brings it
    // back.
    f.CMPEG.userClick();
    EXPECT_FALSE(f.CMPEG.checked());
    f.CMPEG.userClick();
    EXPECT_TRUE(f.CMPEG.checked());
}

TEST_F(MainWindowTest, BusyStateDisablesTheTopMenusOnly)
{
    TAviForm& f = makeForm();
    f.Upptagen(true);
    EXPECT_EQ(f.FilmLista.cursor(), platform::Cursor::AppStart);
    for (auto* top : f.Menyn.items())
        EXPECT_FALSE(top->enabled()) << top->caption();
    EXPECT_TRUE(f.Play.enabled());
    EXPECT_TRUE(f.Info.enabled());
    // A disabled top menu keeps its items from being chosen.
    f.CMPEG.userClick();
    // The option was ticked before the click, so still being ticked shows that the click had no
    // effect; a click let through would have cleared it.
    EXPECT_TRUE(f.CMPEG.checked());

    f.Upptagen(false);
    EXPECT_EQ(f.FilmLista.cursor(), platform::Cursor::Default);
    for (auto* top : f.Menyn.items())
        EXPECT_TRUE(top->enabled()) << top->caption();
}

TEST_F(MainWindowTest, EscapeCountsOnlyWhileAScanRuns)
{
    TAviForm& f = makeForm();
    // Avbrytbar is still false here, so the key press must not leave Avbryt set, where it could
    // cancel a scan started later.
    f.userKeyDown(platform::keys::Escape);
    EXPECT_FALSE(f.Avbryt);
    // Setting the flag stands in for a running scan. The 'A' that follows shows that the key
    // itself matters, not just the flag.
    f.Avbrytbar = true;
    f.userKeyDown('A');
    EXPECT_FALSE(f.Avbryt);
    f.userKeyDown(platform::keys::Escape);
    EXPECT_TRUE(f.Avbryt);
}

TEST_F(MainWindowTest, ClearingTheListAsksFirst)
{
    TAviForm& f = makeForm();
    f.FilmLista.addRow("/a.avi");
    f.FilmLista.addRow("/b.avi");

    // The answer has to be waiting before the click, since the box is shown and answered inside
    // userClick.
    headless::queueMessageBoxAnswer(MessageResult::No);
    f.Rensa1.userClick();
    EXPECT_EQ(f.FilmLista.rowCount(), 2);

    headless::queueMessageBoxAnswer(MessageResult::Yes);
    f.Rensa1.userClick();
    EXPECT_EQ(f.FilmLista.rowCount(), 0);

    // Two boxes for two clicks shows that both clicks asked, and stopping here on a mismatch keeps
    // the indexing below within the list.
    ASSERT_EQ(headless::messageBoxes().size(), 2u);
    EXPECT_EQ(headless::messageBoxes()[0].text, "Vill du rensa listan?");
    EXPECT_EQ(headless::messageBoxes()[0].caption, "Information");
    EXPECT_EQ(headless::messageBoxes()[0].buttons, platform::MessageButtons::YesNo);
}

TEST_F(MainWindowTest, AboutBoxStartsWithTheFourLines)
{
    TAviForm& f = makeForm();
    f.OmKlippvy1.userClick();
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    const auto& box = headless::messageBoxes()[0];
    EXPECT_EQ(box.caption, "Om Klippvy...");
    // Searching backwards from position 0 can match only at the very start, so the result is 0
    // when the text begins with these lines and npos otherwise.
    EXPECT_EQ(box.text.rfind("Just nu finns det ingen hjälp till detta program.\r\n"
                             "Filerna som öppnas blir inte ändrade eller borttagna men jag ifråntar mig\r\n"
                             "allt ansvar ändå. Programmet saknar fortfarande en sak:\r\n"
                             "* Visning av tidslängd på MPEG-filer ej korrekt (stämmer ganska bra, dock)\r\n",
                             0),
              0u);
    // Six lines in all: a credit and a contact line follow.
    std::size_t breaks = 0;
    for (std::size_t p = box.text.find("\r\n"); p != std::string::npos; p = box.text.find("\r\n", p + 2))
        ++breaks;
    // The four lines matched above end in four breaks, so a total of five leaves one between the
    // last two lines and none after the final one.
    EXPECT_EQ(breaks, 5u);
}

TEST_F(MainWindowTest, QuitEndsAtOnceWithoutTheCloseQuery)
{
    TAviForm& f = makeForm();
    f.Avsluta1.userClick();
    EXPECT_TRUE(headless::terminateRequested());
    // The window is still open although termination has been requested, so quitting did not go by
    // way of closing it.
    EXPECT_FALSE(f.isClosed());
}

TEST_F(MainWindowTest, FileNamePartOfAPath)
{
    // Backslash, slash and drive colon all end the folder part, whatever system the test runs on.
    // A name without any of them comes back whole, and a path ending in a separator gives an empty
    // name.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Program\\spela.exe", "spela.exe"}, {"/usr/bin/visare", "visare"}, {"D:spelare.exe", "spelare.exe"},
        {"spelare", "spelare"},              {"/usr/bin/", ""},
    };
    for (const auto& [path, part] : cases)
        EXPECT_EQ(fileNamePart(path), part) << path;
}
