// The window program's command line: names to check, or the usage and the
// version answered without a window.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/window_arguments.h"
#include "test_support.h"

namespace {

TEST(WindowArguments, HelpAndVersionAreAnsweredAndTheRestAreNames)
{
    // A bare "--" is dropped and makes names of all that follow, dashes or not. A lone "-" is a
    // name too, and an unknown option does not stop the reading: b.avi after --bogus is still
    // taken.
    const struct {
        std::vector<std::string> args;
        const char* answerStart; // nullptr: no answer
        std::vector<std::string> names;
        const char* unknown;
    } cases[] = {
        {{}, nullptr, {}, nullptr},
        {{"/film/a.avi", "mapp"}, nullptr, {"/film/a.avi", "mapp"}, nullptr},
        {{"--help"}, "Användning: klippvy [FIL|MAPP...]\n", {}, nullptr},
        {{"a.avi", "-h"}, "Användning: klippvy [FIL|MAPP...]\n", {"a.avi"}, nullptr},
        {{"--version"}, "klippvy 0.2\n", {}, nullptr},
        {{"--", "--help", "-x.avi"}, nullptr, {"--help", "-x.avi"}, nullptr},
        {{"-", "--bogus", "b.avi"}, nullptr, {"-", "b.avi"}, "--bogus"},
        {{"/?"}, nullptr, {"/?"}, nullptr},  // a name here; the help on Windows
    };
    for (const auto& c : cases) {
        const WindowArguments got = parseWindowArguments(c.args);
        SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args[0]);
        // Names are compared just where no answer is expected, so the {"a.avi"} beside -h is not
        // checked.
        if (c.answerStart) {
            ASSERT_TRUE(got.answer);
            EXPECT_TRUE(got.answer->starts_with(c.answerStart)) << *got.answer;
        } else {
            EXPECT_FALSE(got.answer);
            EXPECT_EQ(got.names, c.names);
        }
        // Checked with and without an answer; an absent option and nullptr both become the empty
        // text.
        EXPECT_EQ(got.unknownOption.value_or(""), c.unknown ? c.unknown : "");
    }
}

#ifdef KLIPPVY_WINDOW
// The built program answers without a display: it opens no window.
TEST(WindowArguments, TheProgramAnswersWithoutADisplay)
{
    testsupport::TempDir dir;
    const struct {
        const char* args;
        const char* outStart;
        int status;
    } cases[] = {
        {"--help", "Användning: klippvy [FIL|MAPP...]\n", 0},
        {"--version", "klippvy 0.2\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string out = dir.file("out.txt");
        // Without either display variable and with Qt held to xcb, an attempt to open a window
        // fails instead of finding another way. A program that hangs is ended after 20 seconds,
        // and timeout's own status 124 then fails the check below. The single quotes keep paths
        // with spaces whole.
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 '" KLIPPVY_WINDOW "' " +
                                std::string(c.args) + " >'" + out + "' 2>/dev/null";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code; WEXITSTATUS has a meaning only
        // when the shell ended normally.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_TRUE(testsupport::readFile(out).starts_with(c.outStart)) << testsupport::readFile(out);
    }
}
#endif

} // namespace
