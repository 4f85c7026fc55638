// Closing the main window while a batch and an MPEG scan run.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "platform/front/application.h"
#include "platform/system/registry.h"

namespace headless = platform::headless;

namespace {
// An MPEG-like stream of many blocks: a sequence header, then pictures.
std::string mpegStream(int pictures)
{
    std::string s("\x00\x00\x01\xB3\x2D\x02\x40\x33\xFF\xFF\xE0\x00", 12);
    for (int i = 0; i < pictures; ++i) {
        s += std::string("\x00\x00\x01\x00", 4);
        s += std::string(2000, '\x55');
    }
    return s;
}
} // namespace

class CloseDuringWorkTest : public AppFixture {};

TEST_F(CloseDuringWorkTest, ClosingMidScanStoresTheSettingsAndEndsTheBatch)
{
    TAviForm& f = makeForm();
    const std::string first = dir().file("forsta.mpg");
    const std::string second = dir().file("andra.mpg");
    testsupport::writeFile(first, mpegStream(500));
    testsupport::writeFile(second, mpegStream(10));
    f.CMPEGClick(); // unticked: the stored value shows the store ran
    f.CMPEGClick();
    f.PreviewerPath = "/usr/bin/visare";

    bool scanningWhenClosed = false;
    headless::atProcessMessagesCall(5, [&] {
        scanningWhenClosed = f.Avbrytbar;
        f.userClose();
    });
    headless::queueOpenDialogResult(std::vector<std::string>{first, second});
    f.ppna1.userClick();

    EXPECT_TRUE(scanningWhenClosed);
    EXPECT_TRUE(f.isClosed());
    EXPECT_TRUE(platform::Application::quitRequested());
    EXPECT_FALSE(f.showing());
    // The scan of the first file ended at once; the second was never begun.
    EXPECT_EQ(f.FilmLista.subItem(0, 3), "Avbruten");
    EXPECT_EQ(f.FilmLista.subItem(0, 1), "MPEG Video");
    EXPECT_EQ(f.FilmLista.subItemCount(1), 0);
    // Everything is back at rest.
    EXPECT_FALSE(f.Avbryt);
    EXPECT_FALSE(f.Avbrytbar);
    EXPECT_EQ(f.caption(), "Klippvy 0.2 [visare]");
    EXPECT_EQ(platform::Application::title(), "Klippvy");
    EXPECT_TRUE(f.Arkiv1.enabled());
    EXPECT_EQ(f.Status.progress(), 0);
    EXPECT_FALSE(f.Status.showText());
    EXPECT_TRUE(headless::messageBoxes().empty());

#ifndef _WIN32
    platform::posix::forgetCachedRegistry();
#endif
    platform::Registry reg(platform::RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly("\\Software\\Kanalgrus\\Klippvu"));
    EXPECT_EQ(reg.readInteger("CheckMPEG"), 1);
    EXPECT_EQ(reg.readString("Previewer"), "/usr/bin/visare");
}

// Escape ends the scan of the current file only; the batch goes on.
TEST_F(CloseDuringWorkTest, EscapeInABatchEndsOnlyThatFilesScan)
{
    TAviForm& f = makeForm();
    const std::string first = dir().file("forsta.mpg");
    const std::string second = dir().file("andra.mpg");
    testsupport::writeFile(first, mpegStream(500));
    testsupport::writeFile(second, mpegStream(120));
    headless::atProcessMessagesCall(5, [&f] { f.userKeyDown(platform::keys::Escape); });
    headless::queueOpenDialogResult(std::vector<std::string>{first, second});
    f.ppna1.userClick();

    EXPECT_EQ(subItems(0)[1], "MPEG Video");
    EXPECT_EQ(subItems(0)[3], "Avbruten");
    EXPECT_FALSE(f.Avbryt);
    EXPECT_FALSE(f.isClosed());
    EXPECT_EQ(headless::quitCalls(), 0);
    EXPECT_TRUE(headless::messageBoxes().empty());
    // The second file is checked as it would be alone.
    const std::vector<std::string> inBatch = subItems(1);
    const int alone = f.FilmLista.addRow(second);
    f.KollaFil(second, alone);
    EXPECT_EQ(inBatch, subItems(alone));
    EXPECT_EQ(inBatch[3], "*00:00:04");
}

TEST_F(CloseDuringWorkTest, PopupCommandsDuringABatchFindValidRows)
{
    TAviForm& f = makeForm("[MPGV]\nDesc=MPEG Video\n");
    const std::string first = dir().file("forsta.mpg");
    const std::string second = dir().file("andra.mpg");
    testsupport::writeFile(first, mpegStream(50));
    testsupport::writeFile(second, mpegStream(50));

    // While the first file is scanned, the user opens the popup on the
    // second row, which has no sub-items yet, and asks for codec info.
    bool infoEnabled = true;
    headless::atProcessMessagesCall(3, [&] {
        f.FilmLista.setSelectedRow(1);
        f.HgKlick.userPopup();
        infoEnabled = f.Info.enabled();
        f.InfoClick(); // as if the item had been enabled by an earlier popup
    });
    headless::queueOpenDialogResult(std::vector<std::string>{first, second});
    f.ppna1.userClick();

    EXPECT_FALSE(infoEnabled);
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0].text, "Ingen CODEC-info funnen!");
    EXPECT_EQ(f.FilmLista.subItem(0, 1), "MPEG Video");
    EXPECT_EQ(f.FilmLista.subItem(1, 1), "MPEG Video");
}
