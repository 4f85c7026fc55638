// The window's place and size, the list's column widths and the open
// dialog's folder across starts, kept beside the two designed settings.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "platform/system/registry.h"

namespace headless = platform::headless;

namespace {

struct Layout {
    platform::Rect bounds;
    std::vector<int> widths;
    std::vector<bool> byUser;
};

Layout layoutOf(const TAviForm& f)
{
    Layout l{f.bounds(), {}, {}};
    for (const auto& c : f.FilmLista.columns()) {
        l.widths.push_back(c.width);
        l.byUser.push_back(c.sizedByUser);
    }
    return l;
}

// A text, or with no text a number (a value of the wrong type).
void writeValue(const char* name, const char* text)
{
    platform::RegistryWriteBatch batch;
    platform::Registry reg(platform::RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKey("\\Software\\Kanalgrus\\Klippvu", true));
    if (text)
        reg.writeString(name, text);
    else
        reg.writeInteger(name, 5);
    reg.closeKey();
    batch.commit();
}

const char* const kCodecsDat = "[XVID]\r\nDesc=Xvid\r\n";

} // namespace

class WindowLayoutTest : public AppFixture {};

TEST_F(WindowLayoutTest, PlaceSizeAndDraggedWidthsComeBackAtTheNextStart)
{
    headless::setScreenArea({0, 0, 1280, 800});
    {
        TAviForm& f = makeForm();
        f.userMoved({40, 30, 900, 600});
        f.FilmLista.userResizedColumn(2, 300);
        f.FilmDia.setFolder("/home/anna/Filmer");
        f.userClose();
    }
    TAviForm& f = makeForm();
    const Layout l = layoutOf(f);
    EXPECT_EQ(l.bounds.left, 40);
    EXPECT_EQ(l.bounds.top, 30);
    EXPECT_EQ(l.bounds.width, 900);
    EXPECT_EQ(l.bounds.height, 600);
    EXPECT_EQ(f.placement(), platform::Placement::AsDesigned);
    EXPECT_EQ(f.FilmDia.folder(), "/home/anna/Filmer");
    EXPECT_EQ(l.widths, (std::vector<int>{50, 50, 300, 65, 58, 45, 32}));
    // Only the dragged column is the user's; the others keep being fitted.
    EXPECT_EQ(l.byUser, (std::vector<bool>{false, false, true, false, false, false, false}));
    // The designed values stay as they are.
    platform::Registry reg(platform::RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly("\\Software\\Kanalgrus\\Klippvu"));
    EXPECT_EQ(reg.readInteger("CheckMPEG"), 1);
    EXPECT_EQ(reg.readString("Previewer"), "");
}

// A place stored on a larger or another screen is brought onto the one
// that is there; a garbled value or one of another type is passed over
// without a word and the window opens as designed.
TEST_F(WindowLayoutTest, AStoredPlaceLiesOnTheScreenThatIsThere)
{
    const struct {
        const char* stored;
        platform::Rect expected; // width 0: as designed, centred
    } cases[] = {
        {"3000,2000,800,600", {224, 168, 800, 600}},
        {"-900,-50,716,480", {0, 0, 716, 480}},
        {"100,100,2000,1500", {0, 0, 1024, 768}},
        {"10,20,0,480", {}},
        {"10,20,716", {}},
        {"10,20,716,480,5", {}},
        {"tio,tjugo,716,480", {}},
        {"", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        headless::setScreenArea({0, 0, 1024, 768});
        writeValue("WindowBounds", c.stored);
        TAviForm& f = makeForm(kCodecsDat);
        f.show();
        const platform::Rect b = f.bounds();
        const platform::Rect e = c.expected.width ? c.expected : platform::Rect{154, 144, 716, 480};
        EXPECT_EQ(b.left, e.left) << (c.stored ? c.stored : "a number");
        EXPECT_EQ(b.top, e.top) << (c.stored ? c.stored : "a number");
        EXPECT_EQ(b.width, e.width) << (c.stored ? c.stored : "a number");
        EXPECT_EQ(b.height, e.height) << (c.stored ? c.stored : "a number");
        EXPECT_TRUE(headless::messageBoxes().empty()) << (c.stored ? c.stored : "a number");
        EXPECT_GT(f.AntalCodecs, 0) << (c.stored ? c.stored : "a number");
    }
}
