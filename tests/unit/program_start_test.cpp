// Starting programs and opening web addresses, against small recording
// scripts in a temporary directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/shell.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(WebAddress, OnlyPlainWebAddressesPass)
{
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {"http://www.example.org/", true},
        {"https://example.org/codec?id=1&x=å", true},
        {"ftp://ftp.example.org/pub/codec.zip", true},
        {"HTTP://EXAMPLE.ORG", true},
        {"Https://example.org", true},
        {"www.example.org", true},
        {"WWW.example.org/path", true},
        {"http://", false},
        {"http:///etc/passwd", false},
        {"https:example.org", false},
        {"www.", false},
        {"www", false},
        {"Unknown", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.org", false},
        {"/usr/bin/xterm", false},
        {"C:\\Windows\\notepad.exe", false},
        {"xterm", false},
        {"-http://example.org", false},
        {" http://example.org", false},
        {"http://example.org/a b", false},
        {"http://example.org/\ttab", false},
        {"http://example.org/\nline", false},
        {"http://example.org/\x7f", false},
        {"http://example.org/\xc2\x85", false},   // NEL
        {"http://example.org/\xc2\xa0", false},   // no-break space
        {"http://example.org/\xff", false},       // not UTF-8
        {"http://example.org/\xc0\xaf", false},   // overlong "/"
        {"http://example.org/\xed\xa0\x80", false},   // a surrogate
        {"http://example.org/\xf0\x9f\x8e\xac", true},
        // A host that reads as another: browsers take a backslash for "/",
        // look-alike separators, and a label of two scripts (a Cyrillic a).
        {"http://evil.example\\.bank.example/", false},
        {"http://evil.example\xef\xbc\x8f.bank.example/", false},   // fullwidth solidus
        {"http://evil.example\xe2\x88\x95" "bank.example/", false},    // division slash
        {"http://evil.example\xef\xbc\x9f.bank.example/", false},   // fullwidth question mark
        {"http://bank.example\xef\xbc\xa0" "evil.example/", false},    // fullwidth commercial at
        {"https://www.\xd0\xb0" "pple.com/", false},
        {"https://\xce\xb1" "pple.com/", false},                       // a Greek alpha
        {"http://example.org/a\\b", true},                            // after the host
        {"https://r\xc3\xa4ksm\xc3\xb6rg\xc3\xa5s.example/", true},
        {"https://\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.example/", true},   // a Cyrillic label
        {"https://\xe4\xbe\x8b\xe3\x81\x88" "abc.jp/", true},          // Japanese beside Latin
        {"www.example.org\r\n", false},
        // Addresses that read as another, or whose host the opener could
        // take for something else.
        {"www.@evil.example", false},
        {"http://www.example.org@evil.example/", false},
        {"https://user:pw@example.org", false},
        {"http://-evil.example", false},
        {"http://.example.org", false},
        {"http://:80/", false},
        {"http://example.org\xe2\x80\xae/gro.live", false},   // right-to-left override
        {"http://\xe2\x81\xa7" "example.org", false},         // isolate
        {"http://example.org\xe2\x80\x8f", false},            // right-to-left mark
        {"http://example.org:8080/a@b", true},
        {"http://[::1]:8080/", true},
        {"www.example.org/a@b", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::isWebAddress(c.address), c.web) << '"' << c.address << '"';
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 19 characters, the zero and the x make 21.
    EXPECT_FALSE(platform::isWebAddress(std::string("http://example.org/\0x", 21)));
    EXPECT_EQ(platform::browserAddress("www.example.org"), "http://www.example.org");
    EXPECT_EQ(platform::browserAddress("www.@evil.example"), "");
}

std::string readAll(const fs::path& path)
{
    return testsupport::readFile(path.string());
}

bool waitFor(const fs::path& path)
{
    // Waits at most 1000 times 10 ms, about ten seconds. The final check decides, so a file that
    // appears during the last pause still counts.
    for (int i = 0; i < 1000 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

// Processes whose parent is this process, from /proc.
std::vector<std::string> childProcesses()
{
    const std::string self = fs::read_symlink("/proc/self").string();   // our process id
    std::vector<std::string> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the entries of /proc whose names are all digits are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = readAll(entry.path() / "stat");
        // The program name stands in parentheses and may itself hold blanks or parentheses, so the
        // fields are counted from the last one. From "42 (a) b) S 7" this leaves "S 7", the state
        // and the parent.
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state, parent;
        rest >> state >> parent;
        if (parent == self)
            children.push_back(name + " " + state);
    }
    return children;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's own directory has awkward characters as well.
        dir_ = temp_.path() / "program \"åäö\" ; $(x) -";
        fs::create_directories(dir_);
        // The script shows what the started program received: the number of arguments, the first
        // argument and its open descriptors. It creates "done" last, so whoever has seen that file
        // can read the others complete. The paths stand in single quotes, so the directory name
        // must not contain one.
        recorder_ = writeScript("recorder $x.sh",
            "printf '%s' \"$#\" > '" + (dir_ / "count").string() + "'\n"
            "printf '%s' \"$1\" > '" + (dir_ / "argument").string() + "'\n"
            "ls -l /proc/$$/fd > '" + (dir_ / "descriptors").string() + "'\n"
            "touch '" + (dir_ / "done").string() + "'\n");
    }

    fs::path writeScript(const std::string& name, const std::string& body)
    {
        const fs::path path = dir_ / name;
        // The stream is a temporary and closes at the end of the statement. That matters because
        // Linux refuses to execute a file that is still open for writing.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // The one argument the recorder got; fails the test unless it got one.
    std::string recordedArgument()
    {
        // startProgram does not hand back what the program did, so the test has to wait for its
        // files.
        EXPECT_TRUE(waitFor(dir_ / "done"));
        EXPECT_EQ(readAll(dir_ / "count"), "1");
        return readAll(dir_ / "argument");
    }

    testsupport::TempDir temp_;
    fs::path dir_;
    fs::path recorder_;
};

TEST_F(ShellTest, TheArgumentArrivesUnchangedAsOneArgument)
{
    // Holds what a shell or a splitting of words would change: both kinds of quotes,
    // substitutions, operators, a backslash, a tab and a newline, behind a leading dash. If a
    // shell ever parsed it, the touch commands would leave the files looked for below.
    const std::string argument = "-" + (dir_ / "film \"ett\" 'två'; $(touch injected) `touch ticked` & | > * \\ åäö\t\n.avi").string();
    ASSERT_TRUE(platform::startProgram(recorder_.string(), argument));
    EXPECT_EQ(recordedArgument(), argument);
    EXPECT_FALSE(fs::exists("injected"));
    EXPECT_FALSE(fs::exists(dir_ / "injected"));
    EXPECT_FALSE(fs::exists("ticked"));
}

TEST_F(ShellTest, TheProgramGetsNoDescriptorsAndLeavesNoZombie)
{
    const fs::path marker = dir_ / "held-open-by-the-parent";
    std::ofstream(marker) << "x";
    // fopen without "e": the descriptor is not close-on-exec.
    std::FILE* held = std::fopen(marker.c_str(), "r");
    ASSERT_NE(held, nullptr);
    const bool started = platform::startProgram(recorder_.string(), "film.avi");
    // Closed before the result is checked, since a failing ASSERT would leave the function with
    // the file still open.
    std::fclose(held);
    ASSERT_TRUE(started);
    EXPECT_EQ(recordedArgument(), "film.avi");

    const std::string descriptors = readAll(dir_ / "descriptors");
    // Makes sure the listing has entries at all; the marker would be absent from an empty one too.
    EXPECT_NE(descriptors.find("->"), std::string::npos) << descriptors;
    EXPECT_EQ(descriptors.find(marker.filename().string()), std::string::npos) << descriptors;

    // The recorder has finished; nothing of it may stay our child.
    std::vector<std::string> children = childProcesses();
    // The script creates "done" while it is still running, so it may take a moment more until it
    // has ended and been reaped.
    for (int i = 0; i < 1000 && !children.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        children = childProcesses();
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(children.empty()) << children.front();
}

TEST_F(ShellTest, ProgramsThatCannotStart)
{
    const fs::path notExecutable = dir_ / "not executable.sh";
    std::ofstream(notExecutable) << "#!/bin/sh\ntouch '" << (dir_ / "ran").string() << "'\n";
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    // writeScript makes the file executable, and the next line replaces its text but leaves the
    // permissions. What fails is then the missing interpreter, not the right to run the script.
    const fs::path noInterpreter = writeScript("bad interpreter", "");
    std::ofstream(noInterpreter) << "#!" << (dir_ / "no such shell").string() << "\n";
    // Executable, but without a "#!" line, so the kernel refuses it. Some ways of starting a
    // program then pass the file to a shell, and "ran" in the working directory would reveal that.
    const fs::path noFormat = dir_ / "plain text";
    std::ofstream(noFormat) << "touch ran\n";
    fs::permissions(noFormat, fs::perms::owner_all);

    for (const fs::path& program : {dir_ / "missing", notExecutable, dir_, noInterpreter, noFormat,
                                    fs::path()}) {
        // Several of these fail only when the program is to be executed, and that too must come
        // back as false.
        EXPECT_FALSE(platform::startProgram(program.string(), "film.avi")) << program;
    }
    EXPECT_FALSE(platform::startProgram("klippvy-no-such-program", "film.avi"));
    EXPECT_FALSE(fs::exists(dir_ / "ran"));
    EXPECT_FALSE(fs::exists("ran"));
}

TEST_F(ShellTest, OpensWebAddressesWithTheOpener)
{
    // Held in an optional so that one setting can end and the next begin within the test.
    std::optional<testsupport::ScopedEnv> opener;
    opener.emplace("KLIPPVY_URL_OPENER", recorder_.string());
    const struct {
        const char* address;
        const char* opened;
    } cases[] = {
        {"https://example.org/codec?a=1&b=$(x)", "https://example.org/codec?a=1&b=$(x)"},
        {"www.example.org/åäö", "http://www.example.org/åäö"},
        {"FTP://ftp.example.org/", "FTP://ftp.example.org/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Without this, the wait would end at once on the file of the previous round and compare
        // that round's argument.
        fs::remove(dir_ / "done");
        // Refused addresses start nothing: the recorder runs once, for the
        // address that follows them.
        for (const char* refused : {"Unknown", "file:///etc/passwd", "/usr/bin/xterm", ""})
            EXPECT_FALSE(platform::openWebAddress(refused)) << refused;
        ASSERT_TRUE(platform::openWebAddress(c.address));
        EXPECT_EQ(recordedArgument(), c.opened);
    }

    opener.reset();
    opener.emplace("KLIPPVY_URL_OPENER", (dir_ / "no opener").string());
    // An opener that cannot be started counts as a failure, even for a good address.
    EXPECT_FALSE(platform::openWebAddress("http://example.org/"));

    // The opener's result: one that finds no browser ends at once with a
    // status other than 0 (xdg-open's 3 or 4); one that stays while the
    // browser runs has opened it.
    const struct {
        const char* what;
        const char* body;
        bool opened;
    } results[] = {
        {"no browser", "exit 3\n", false},
        {"killed", "kill -9 $$\n", false},
        {"opened", "exit 0\n", true},
        {"stays with the browser", "sleep 5\n", true},
    };
    // Each round writes its script over the same file. The killed one ends by a signal and so has
    // no exit status of its own, yet must count as not opened.
    for (const auto& r : results) {
        SCOPED_TRACE(r.what);
        opener.reset();
        opener.emplace("KLIPPVY_URL_OPENER", writeScript("opener", r.body).string());
        EXPECT_EQ(platform::openWebAddress("http://example.org/"), r.opened);
    }
}

} // namespace
