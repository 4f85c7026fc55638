// Where the window finds Codecs.dat: beside the executable, else in the
// installed data folder; with neither it says so once and goes on.
#include <filesystem>

#include "app_fixture.h"
#include "catalogue/codec_list.h"
#include "platform/system/system.h"

namespace {

class CodecListTest : public AppFixture {
protected:
    // The members below are initialised before this body runs, so bin_ is ready to use. Only bin_
    // is created, so each test starts without a data folder.
    CodecListTest()
    {
        std::filesystem::create_directories(bin_);
        platform::setExecutableDirectoryForTesting(bin_.string());
    }
    // The override is not tied to this object, so it is cleared here to keep it from reaching
    // later tests.
    ~CodecListTest() override { platform::setExecutableDirectoryForTesting({}); }

    const std::filesystem::path bin_ = dir().path() / "inst" / "bin";
    const std::filesystem::path data_ = dir().path() / "inst" / "share" / "klippvy";
};

TEST_F(CodecListTest, NoneFoundIsToldOnceAndTheWindowOpens)
{
    form_ = std::make_unique<TAviForm>();
    ASSERT_EQ(platform::headless::messageBoxes().size(), 1u);
    EXPECT_EQ(platform::headless::messageBoxes()[0].caption, "Fel!");
    EXPECT_EQ(platform::headless::messageBoxes()[0].text, codecListMissingText());
    // The folder is named unresolved, relative to the executable: inst/bin/../share/klippvy/ is
    // the same place as data_.
    EXPECT_NE(codecListMissingText().find(bin_.string() + "/../share/klippvy/"), std::string::npos);
    EXPECT_EQ(form_->AntalCodecs, 0);
}

TEST_F(CodecListTest, BesideTheExecutableFirstThenTheDataFolder)
{
    std::filesystem::create_directories(data_);
    testsupport::writeFile((data_ / "Codecs.dat").string(), "[XVID]\nDesc=Installerad\n");
    form_ = std::make_unique<TAviForm>();
    EXPECT_TRUE(platform::headless::messageBoxes().empty());
    EXPECT_EQ(form_->CodecNamn("XVID"), "Installerad");

    // The list in data_ stays in place, so reading "Bredvid" proves precedence and not mere
    // absence. The upper-case name must be found too.
    testsupport::writeFile((bin_ / "CODECS.DAT").string(), "[XVID]\nDesc=Bredvid\n");
    form_ = std::make_unique<TAviForm>();
    EXPECT_EQ(form_->CodecNamn("XVID"), "Bredvid");
}

} // namespace
