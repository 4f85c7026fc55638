// The codec catalogue built from Codecs.dat, and the FourCC lookup.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.h"

// Checks how the form turns the text of a codec data file into its list of TCodec entries and how
// CodecNamn searches that list. Most tests hand makeForm the raw bytes of a data file, then look
// at Codecs by index or ask for a name. Those about a missing or unreadable file construct
// TAviForm on a path themselves and also look at the message boxes recorded by the headless
// platform, which are shared state and so are reset between cases.
class CatalogueTest : public AppFixture {};

TEST_F(CatalogueTest, EntriesTakeValuesOrDefaults)
{
    TAviForm& f = makeForm("[XVID]\r\nDesc=Xvid MPEG-4\r\nDLL=xvidvfw.dll\r\nProvider=Xvid\r\nHomepage=https://xvid.org\r\n"
                           "[bare]\r\n"
                           "[EMPT]\r\nDesc=\r\nDLL=\r\nHomepage=\r\n");
    // The checks below index the list, so a wrong count must stop the test here.
    ASSERT_EQ(f.AntalCodecs, 3);
    ASSERT_EQ(f.Codecs.size(), 3u);
    const TCodec& x = f.Codecs[0];
    EXPECT_EQ(x.FourCC, "XVID");
    EXPECT_EQ(x.Namn, "Xvid MPEG-4");
    EXPECT_EQ(x.DLL, "xvidvfw.dll");
    EXPECT_EQ(x.Provider, "Xvid");
    EXPECT_EQ(x.Homepage, "https://xvid.org");

    const TCodec& bare = f.Codecs[1];
    EXPECT_EQ(bare.FourCC, "bare");
    EXPECT_EQ(bare.Namn, "Unknown");
    EXPECT_EQ(bare.DLL, "Unknown");
    EXPECT_EQ(bare.Provider, "Unknown");
    EXPECT_EQ(bare.Homepage, "Unknown");

    // Present but empty is empty, not the default; an empty name stays empty.
    const TCodec& e = f.Codecs[2];
    EXPECT_EQ(e.Namn, "");
    EXPECT_EQ(e.DLL, "");
    EXPECT_EQ(e.Homepage, "");
    EXPECT_EQ(e.Provider, "Unknown");
}

TEST_F(CatalogueTest, DuplicateSectionsTakeTheFirstSectionsValues)
{
    // Section names match without regard to case, so reading the second entry's values finds the
    // first section. The entry keeps its own spelling "divx", but its DLL is never looked up in
    // the second section and falls back to "Unknown".
    TAviForm& f = makeForm("[DIVX]\nDesc=First\n[divx]\nDesc=Second\nDLL=other.dll\n");
    ASSERT_EQ(f.AntalCodecs, 2);
    EXPECT_EQ(f.Codecs[1].FourCC, "divx");
    EXPECT_EQ(f.Codecs[1].Namn, "First");
    EXPECT_EQ(f.Codecs[1].DLL, "Unknown");
}

TEST_F(CatalogueTest, CodecNamnFoldsCaseAndTheLastMatchDecides)
{
    TAviForm& f = makeForm("[DIV3]\nDesc=DivX 3 low\n[MP4]\nDesc=Short code\n[div3]\nDesc=DivX 3 again\n"
                           "[NONE]\nDesc=\n[\xc5\xc4\xd6x]\nDesc=Swedish\n");
    // Both sections of the code read the first one's values; a later entry
    // of the same code with another name still wins the lookup.
    EXPECT_EQ(f.Codecs[2].Namn, "DivX 3 low");
    // Set by hand, since two sections with the same code cannot get different names from the file.
    // Without this, the lookup would give the same answer whichever entry won.
    f.Codecs[2].Namn = "DivX 3 again";
    // The code is compared whole: "MP4 " with its trailing space does not match "MP4". A match
    // with an empty name returns that empty name, not the text for an unknown codec. The NUL code
    // is given its length explicitly, as a literal alone would end at the first NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"DIV3", "DivX 3 again"},
        {"Div3", "DivX 3 again"},
        {"MP4", "Short code"},
        {"mp4", "Short code"},
        {"MP4 ", "Okänd CODEC [MP4 ]"},
        {"NONE", ""},
        {"ÅÄÖX", "Swedish"},
        {"åäöx", "Okänd CODEC [åäöx]"}, // only A to Z fold
        {"XVID", "Okänd CODEC [XVID]"},
        {std::string("\0\0\0\0", 4), "Okänd CODEC [" + std::string("\0\0\0\0", 4) + "]"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(f.CodecNamn(code), name) << code;
}

TEST_F(CatalogueTest, NoDataFileGivesAnEmptyCatalogue)
{
    // Even the folder is missing here. Unlike a file that exists but cannot be read, this is no
    // error and no message box appears.
    form_ = std::make_unique<TAviForm>(dir().file("missing/Codecs.dat"));
    EXPECT_EQ(form_->AntalCodecs, 0);
    EXPECT_EQ(form_->CodecNamn("cvid"), "Okänd CODEC [cvid]");
    EXPECT_TRUE(platform::headless::messageBoxes().empty());
}

TEST_F(CatalogueTest, DataFileIsWindows1252)
{
    TAviForm& f = makeForm("[IV50]\nDesc=Indeo\xae video 5\nProvider=Ligos \xe5\xe4\xf6\n");
    // The single bytes of the file, such as 0xAE, must come out in the encoding of these literals.
    EXPECT_EQ(f.Codecs[0].Namn, "Indeo® video 5");
    EXPECT_EQ(f.Codecs[0].Provider, "Ligos åäö");
}

// A codec list that cannot be read, or is over the limit, is said once; the
// catalogue holds what could be read.
TEST_F(CatalogueTest, AnUnreadableOrOverlongCodecListIsSaid)
{
    const std::string folder = dir().file("mapp.dat");
    std::filesystem::create_directories(folder);
    std::string big = "[XVID]\nDesc=Xvid\n";
    // The filler is one long comment line, so it takes the file past the limit without adding an
    // entry. The section at the start is still read, hence the one entry expected for this file.
    big.resize(9u << 20, ';');
    const std::string bigPath = write("stor.dat", big);
    const struct {
        std::string path;
        const char* reason;
        std::int32_t entries;
    } cases[] = {
        {folder, "det är en mapp", 0},
        {bigPath, "större än 8 MB", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Clears the message of the case before, so that exactly one box is counted for each path.
        platform::headless::reset();
        form_ = std::make_unique<TAviForm>(c.path);
        ASSERT_EQ(platform::headless::messageBoxes().size(), 1u);
        EXPECT_EQ(platform::headless::messageBoxes()[0].caption, "Fel!");
        EXPECT_NE(platform::headless::messageBoxes()[0].text.find(c.path), std::string::npos);
        EXPECT_NE(platform::headless::messageBoxes()[0].text.find(c.reason), std::string::npos);
        EXPECT_EQ(form_->AntalCodecs, c.entries);
    }
    // form_ still holds the form of the last case, the overlong file, so that case must stay last
    // in the table.
    EXPECT_EQ(form_->CodecNamn("xvid"), "Xvid");
}
