// Files and folders given on the command line or dropped on the list: the
// files beneath a folder, in name order, checked as a batch exactly as if
// chosen in "&Kontrollera fil(er)...", after the batch that runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app_fixture.h"
#include "deep_tree.h"
#include "platform/system/folder_files.h"

namespace headless = platform::headless;

namespace {

std::string fixture(const char* name)
{
    return testsupport::readFile(std::string(KLIPPVY_FIXTURES) + "/" + name);
}

class TakingFilesTest : public AppFixture {
protected:
    // The rows as captions and sub-items, and every message box's text.
    struct Outcome {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> messages;
    };
    Outcome outcome() const
    {
        Outcome o;
        for (int r = 0; r < form_->FilmLista.rowCount(); ++r) {
            o.rows.push_back(subItems(r));
            o.rows.back().insert(o.rows.back().begin(), form_->FilmLista.caption(r));
        }
        for (const auto& m : headless::messageBoxes())
            o.messages.push_back(m.caption + ": " + m.text);
        return o;
    }

    // A folder "films" of a few films beneath two levels, and a fifo and a
    // link to a folder that must be passed over.
    std::string makeFolder()
    {
        std::filesystem::create_directories(testsupport::fsPath(dir().file("films/a")));
        const std::string root = write("films/b.avi", fixture("xvid_mp3.avi"));
        write("films/a/c.mpg", fixture("mpeg1_320x240_2997.mpg"));
        write("films/a/Z.avi", "MPEG-filen som heter avi");
        write("films/d.txt", "");
        const std::string folder = std::filesystem::path(root).parent_path().string();
        EXPECT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
        std::filesystem::create_directory_symlink(folder + "/a", folder + "/link");
        return folder;
    }
};

TEST_F(TakingFilesTest, AFolderGivesTheRegularFilesBeneathItInNameOrder)
{
    const std::string folder = makeFolder();
    EXPECT_EQ(platform::filesForNames({folder}),
              (std::vector<std::string>{folder + "/a/Z.avi", folder + "/a/c.mpg", folder + "/b.avi", folder + "/d.txt"}));
    // A name that is no folder stays as it is, made absolute.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    EXPECT_EQ(platform::filesForNames({"b.avi", "saknas.avi", ""}),
              (std::vector<std::string>{folder + "/b.avi", folder + "/saknas.avi"}));
    std::filesystem::current_path(cwd);
}

// Depth loses no file: the deepest is found, and its check says why it
// cannot be opened. A folder that cannot be entered (here: no descriptor
// left for it) is told once for the drop, and the films found are checked.
TEST_F(TakingFilesTest, ADeepTreeLosesNothingAndWhatCannotBeReadIsToldOnce)
{
    const std::string top = dir().file("djup");
    const DeepTree tree(top);
    ASSERT_TRUE(tree.ok());
    const std::string shallow = write("djup/ytlig.mp3", "ID3\x03");
    std::vector<std::string> unread;
    EXPECT_EQ(platform::filesForNames({top}, &unread), (std::vector<std::string>{tree.deepest(), shallow}));
    EXPECT_EQ(unread, std::vector<std::string>{});

    makeForm();
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // Three descriptors left: new ones take the lowest free numbers, and
    // none at or above the limit.
    int free = 0;
    int limit = 0;
    for (; free < 4; ++limit)
        if (::fcntl(limit, F_GETFD) == -1)
            ++free;
    rlimit tight = before;
    tight.rlim_cur = static_cast<rlim_t>(limit - 1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    form_->FilmLista.userDropFiles({top});
    ::setrlimit(RLIMIT_NOFILE, &before);

    const Outcome o = outcome();
    ASSERT_EQ(o.messages.size(), 1u) << (o.messages.size() > 1 ? o.messages[1] : "");
    EXPECT_NE(o.messages[0].find(": Kan inte läsa \"" + top + "/"), std::string::npos) << o.messages[0];
    EXPECT_TRUE(o.messages[0].ends_with("\": för många öppna filer")) << o.messages[0];
    ASSERT_EQ(o.rows.size(), 1u);
    EXPECT_EQ(o.rows[0][0], shallow);
    EXPECT_EQ(o.rows[0][2], "MP3-ljud");
}

TEST_F(TakingFilesTest, ADropIsCheckedAsTheMenuCommandChecksTheSameFiles)
{
    const std::string folder = makeFolder();
    makeForm("[XVID]\r\nDesc=Xvid MPEG-4\r\n");
    headless::queueOpenDialogResult(platform::filesForNames({folder}));
    form_->ppna1.userClick();
    const Outcome fromMenu = outcome();
    ASSERT_EQ(fromMenu.rows.size(), 4u);

    makeForm("[XVID]\r\nDesc=Xvid MPEG-4\r\n");
    headless::reset();
    form_->FilmLista.userDropFiles({folder});
    const Outcome dropped = outcome();
    EXPECT_EQ(dropped.rows, fromMenu.rows);
    EXPECT_EQ(dropped.messages, fromMenu.messages);
    EXPECT_EQ(form_->caption(), "Klippvy 0.2");
    EXPECT_TRUE(form_->Arkiv1.enabled());
}

TEST_F(TakingFilesTest, ADropDuringABatchWaitsForItsEnd)
{
    const std::string first = write("first.mpg", fixture("mpeg1_320x240_2997.mpg"));
    const std::string second = write("second.avi", fixture("xvid_mp3.avi"));
    const std::string third = write("third.avi", fixture("rawvideo.avi"));
    makeForm();
    std::vector<std::string> captions;
    headless::setProcessMessagesHook([&] { captions.push_back(form_->caption()); });
    // Dropped while the first file of the menu's batch is scanned.
    headless::atProcessMessagesCall(1, [&] {
        form_->FilmLista.userDropFiles({third});
        EXPECT_EQ(form_->FilmLista.rowCount(), 2);
    });
    headless::queueOpenDialogResult(std::vector<std::string>{first, second});
    form_->ppna1.userClick();
    headless::setProcessMessagesHook({});

    ASSERT_EQ(form_->FilmLista.rowCount(), 3);
    EXPECT_EQ(form_->FilmLista.caption(2), third);
    EXPECT_EQ(form_->FilmLista.subItemCount(2), 6);
    EXPECT_NE(form_->FilmLista.subItem(2, 1), "Kollar...");
    // The waiting files are a batch of their own: counted from 1.
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Klippvy 0.2 [1/1]"), captions.end());
    EXPECT_EQ(form_->caption(), "Klippvy 0.2");
    EXPECT_TRUE(form_->Arkiv1.enabled());
}

} // namespace
