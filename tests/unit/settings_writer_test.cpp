// How the settings store fails: every failing system call, a link, another
// program's lock, temporaries left by a killed writer. The old settings
// survive, the user is told, and nothing is left behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "app_fixture.h"
#include "platform/system/posix/system_calls.h"
#include "platform/system/registry.h"

namespace fs = std::filesystem;
namespace headless = platform::headless;
using platform::posix::realSystemCalls;
using platform::posix::systemCalls;

namespace {

// Holds the opposite of what closeChanged() sets, so a store that went through and one that did
// not can be told apart by either value. The doubled escapes put two backslashes between key parts
// in the file.
const std::string kOld = "WINE REGISTRY Version 2\n\n[Software\\\\Kanalgrus\\\\Klippvu] 1\n"
                         "\"CheckMPEG\"=dword:00000001\n\"Previewer\"=\"/usr/bin/gammal\"\n";

// The real system calls again when the test ends, whatever it changed.
struct RealCallsAfterwards {
    // Runs also when an ASSERT_ macro leaves the test body early, where a reset written at the end
    // of the body would be skipped and the next test would inherit the broken call.
    ~RealCallsAfterwards() { systemCalls() = realSystemCalls(); }
};

// Stands in for a failing system call: the caller sees -1 and finds the cause in errno. The int
// converts to ssize_t or pid_t where a replaced call returns those.
int failWith(int err)
{
    errno = err;
    return -1;
}

class SettingsWriterTest : public AppFixture {
protected:
    std::string ownDir() const { return config() + "/klippvy"; }
    std::string ownFile() const { return ownDir() + "/system.reg"; }

    // Names come back as a set, so comparisons do not depend on directory order. Hidden files are
    // included, which is how a forgotten temporary would show up.
    std::set<std::string> ownDirEntries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(ownDir()))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Closes a window whose settings differ from the stored ones.
    TAviForm& closeChanged()
    {
        TAviForm& f = makeForm();
        f.show();
        f.CMPEGClick();
        f.PreviewerPath = "/usr/bin/ny";
        // Clears the recorded message boxes just before the close, so those a test counts
        // afterwards come from the close alone.
        headless::reset();
        f.userClose();
        // The form belongs to the fixture's form_, so the reference must not be used after
        // form_.reset().
        return f;
    }

    // As a member of the derived class it is destroyed before the AppFixture part, whose
    // destructor therefore runs with the real calls.
    RealCallsAfterwards restore_;
};

TEST_F(SettingsWriterTest, AFailingCallKeepsTheOldSettingsTellsAndLeavesNothing)
{
    const struct {
        const char* what;
        // A plain function pointer: the generic lambdas below convert to it because they capture
        // nothing.
        void (*breakIt)(platform::posix::SystemCalls&);
        const char* reason;
    } cases[] = {
        {"write", [](auto& c) { c.write = [](int, const void*, size_t) -> ssize_t { return failWith(ENOSPC); }; },
         "det finns inget utrymme kvar"},
        {"fsync", [](auto& c) { c.fsync = [](int) { return failWith(EIO); }; }, "in- eller utmatningsfel"},
        {"rename", [](auto& c) { c.rename = [](const char*, const char*) { return failWith(EROFS); }; },
         "filsystemet är skrivskyddat"},
        {"write, without unnamed files",
         [](auto& c) {
             c.open = [](const char* path, int flags, mode_t mode) {
                 // O_TMPFILE contains the O_DIRECTORY bit, so the whole mask is compared; testing
                 // for a nonzero result would also refuse ordinary directory opens. Other opens
                 // reach the real call, and only the unnamed temporary is denied.
                 return (flags & O_TMPFILE) == O_TMPFILE ? failWith(EOPNOTSUPP)
                                                         : realSystemCalls().open(path, flags, mode);
             };
             // With open refusing the unnamed file, this failure hits a temporary that already has
             // a name in the directory and so must be removed.
             c.write = [](int, const void*, size_t) -> ssize_t { return failWith(ENOSPC); };
         },
         "det finns inget utrymme kvar"},
        {"rename, without unnamed files",
         [](auto& c) {
             c.open = [](const char* path, int flags, mode_t mode) {
                 return (flags & O_TMPFILE) == O_TMPFILE ? failWith(EOPNOTSUPP)
                                                         : realSystemCalls().open(path, flags, mode);
             };
             c.rename = [](const char*, const char*) { return failWith(EROFS); };
         },
         "filsystemet är skrivskyddat"},
        {"mkostemp, without unnamed files",
         [](auto& c) {
             c.open = [](const char* path, int flags, mode_t mode) {
                 return (flags & O_TMPFILE) == O_TMPFILE ? failWith(EOPNOTSUPP)
                                                         : realSystemCalls().open(path, flags, mode);
             };
             // Here both ways of getting a temporary fail, so the store stops before it has
             // anything to write to.
             c.mkostemp = [](char*, int) { return failWith(EACCES); };
         },
         "åtkomst nekad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(ownFile(), kOld);
        // The file was just rewritten behind the registry's back; a cached copy from the previous
        // case would hide that.
        platform::posix::forgetCachedRegistry();
        c.breakIt(systemCalls());
        TAviForm& f = closeChanged();
        // Put back before the next case, so that each runs with its own faults only: otherwise the
        // failing write would still be in place when fsync is tried.
        systemCalls() = realSystemCalls();

        EXPECT_TRUE(f.showing()) << "a failed store keeps the window open";
        // Must be an ASSERT, since the next line indexes the first box. A failure here ends the
        // whole test, not just this case.
        ASSERT_EQ(headless::messageBoxes().size(), 1u);
        const std::string& text = headless::messageBoxes()[0].text;
        EXPECT_NE(text.find(ownFile()), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(testsupport::readFile(ownFile()), kOld);
        // The lock file is expected to stay; a leftover temporary would appear as a third name.
        EXPECT_EQ(ownDirEntries(), (std::set<std::string>{"system.reg", "system.reg.lock"}));
    }
}

// Where a temporary file cannot be made without a name, or cannot be named
// through /proc, the named kind does the job.
TEST_F(SettingsWriterTest, WithoutUnnamedFilesOrTheirNamesTheStoreStillWorks)
{
    const struct {
        const char* what;
        // Each change disables one step of the unnamed route: creating the file, or giving it a
        // name with linkat.
        void (*change)(platform::posix::SystemCalls&);
    } cases[] = {
        {"no unnamed file",
         [](auto& c) {
             c.open = [](const char* path, int flags, mode_t mode) {
                 return (flags & O_TMPFILE) == O_TMPFILE ? failWith(EOPNOTSUPP)
                                                         : realSystemCalls().open(path, flags, mode);
             };
         }},
        {"no name for it", [](auto& c) { c.linkat = [](int, const char*, int, const char*, int) { return failWith(ENOENT); }; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(ownFile(), kOld);
        platform::posix::forgetCachedRegistry();
        c.change(systemCalls());
        TAviForm& f = closeChanged();
        systemCalls() = realSystemCalls();
        EXPECT_FALSE(f.showing());
        // Falling back is silent: the window closes and no box is shown.
        EXPECT_TRUE(headless::messageBoxes().empty());
        const std::string now = testsupport::readFile(ownFile());
        EXPECT_NE(now.find("\"Previewer\"=\"/usr/bin/ny\""), std::string::npos) << now;
        // kOld stores 1 here, and the click in closeChanged() turns it off.
        EXPECT_NE(now.find("\"CheckMPEG\"=dword:00000000"), std::string::npos) << now;
        EXPECT_EQ(ownDirEntries(), (std::set<std::string>{"system.reg", "system.reg.lock"}));
    }
}

// A settings file that is a symbolic link is written through: the link
// stays and its target gets the settings. A link that leads nowhere is not
// replaced by a file.
TEST_F(SettingsWriterTest, ASymbolicLinkIsWrittenThroughOrRefused)
{
    const std::string target = dir().file("dotfiles/klippvy.reg");
    testsupport::writeFile(target, kOld);
    // No settings file is written first in this test, so the directory that is to hold the link
    // must be made by hand.
    fs::create_directories(ownDir());
    fs::create_symlink(target, ownFile());
    EXPECT_FALSE(closeChanged().showing());
    EXPECT_TRUE(fs::is_symlink(ownFile()));
    EXPECT_NE(testsupport::readFile(target).find("/usr/bin/ny"), std::string::npos);
    // The lock belongs beside the link, not beside the file it points to.
    EXPECT_FALSE(fs::exists(dir().file("dotfiles/.klippvy.reg.lock")));
    form_.reset();

    fs::remove(ownFile());
    // The folder "gone" is never created, so the link dangles.
    fs::create_symlink(dir().file("gone/klippvy.reg"), ownFile());
    platform::posix::forgetCachedRegistry();
    TAviForm& f = closeChanged();
    EXPECT_TRUE(f.showing());
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_NE(headless::messageBoxes()[0].text.find(ownFile()), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(ownFile()));
    // The iterator lists the link itself, so "system.reg" is found here although its target does
    // not exist.
    EXPECT_EQ(ownDirEntries(), (std::set<std::string>{"system.reg", "system.reg.lock"}));
}

// Another program holds the settings' lock: the window waits a bounded
// time, says so and closes, and the old settings stay.
TEST_F(SettingsWriterTest, AnotherProgramsLockDelaysTheCloseOnlyBriefly)
{
    testsupport::writeFile(ownFile(), kOld);
    // The pipe lets the child report that it holds the lock, so the close cannot start too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // A separate process opens the lock file itself, because flock locks belong to the open
        // file description and conflict between separate opens.
        const int fd = ::open((ownFile() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
        // The byte is sent only after flock has succeeded; on any failure the child exits without
        // writing.
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "l", 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    // Returns 0 instead of 1 if the child exited early. That end of file is seen only because the
    // parent closed its own write end first; otherwise this read would block forever.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);

    const auto start = std::chrono::steady_clock::now();
    TAviForm& f = closeChanged();
    const auto waited = std::chrono::steady_clock::now() - start;
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);

    // Unlike a failing system call, a held lock does not keep the window open.
    EXPECT_FALSE(f.showing());
    EXPECT_LT(waited, std::chrono::seconds(10)) << "the close waits for the other program";
    ASSERT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(headless::messageBoxes()[0].text,
              "Inställningarna kunde inte sparas eftersom ett annat program håller dem låsta.");
    EXPECT_EQ(headless::messageBoxes()[0].caption, "Fel!");
    EXPECT_EQ(testsupport::readFile(ownFile()), kOld);
}

// A writer killed before its rename leaves a temporary file, which the next
// store removes; files of the user's that look alike are left alone.
TEST_F(SettingsWriterTest, OnlyTheProgramsOwnTemporariesAreRemoved)
{
    testsupport::writeFile(ownFile(), kOld);
    // Only the last name carries the "klippvy-temp-" part and is to go; the second differs from it
    // by just that part and must survive.
    for (const char* name : {".system.reg.backup", ".system.reg.Ab12Cd", ".system.reg.klippvy-temp-Ab12Cd"})
        testsupport::writeFile(ownDir() + "/" + name, "keep?");
    EXPECT_FALSE(closeChanged().showing());
    EXPECT_EQ(ownDirEntries(), (std::set<std::string>{".system.reg.Ab12Cd", ".system.reg.backup", "system.reg",
                                                       "system.reg.lock"}));
}

// Stored values are one replacement of the file: a batch that is not
// committed stores nothing at all, not even the key.
TEST_F(SettingsWriterTest, AWriteBatchStoresAllOrNothing)
{
    {
        // Declared before reg, so reg is destroyed first and the batch then ends without a commit.
        platform::RegistryWriteBatch batch;
        platform::Registry reg(platform::RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey("\\New\\Key", true));
        reg.writeInteger("a", 1);
        reg.writeString("b", "2");
    }
    EXPECT_FALSE(fs::exists(ownFile()));

    // Lets the first rename through and fails each later one with EIO, so a commit that replaced
    // the file once per value would throw.
    systemCalls().rename = [](const char* from, const char* to) {
        static int renames = 0;
        return ++renames > 1 ? failWith(EIO) : realSystemCalls().rename(from, to);
    };
    platform::RegistryWriteBatch batch;
    platform::Registry reg(platform::RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKey("\\New\\Key", true));
    reg.writeInteger("a", 1);
    reg.writeString("b", "2");
    reg.closeKey();
    ASSERT_NO_THROW(batch.commit()) << "one rename for all of it";
    // Makes the values below come from the file rather than from memory.
    platform::posix::forgetCachedRegistry();
    platform::Registry back(platform::RootKey::LocalMachine);
    ASSERT_TRUE(back.openKeyReadOnly("\\New\\Key"));
    EXPECT_EQ(back.readInteger("a"), 1);
    EXPECT_EQ(back.readString("b"), "2");
}

// The program starter cannot make its pipe or process: the user is told,
// and no descriptor stays open.
TEST_F(SettingsWriterTest, AProgramThatCannotBeStartedLeavesNoDescriptor)
{
    const auto openDescriptors = [] {
        int n = 0;
        // The iterator's own descriptor is counted too, but equally before and after, so the
        // comparison holds.
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
            ++n;
        return n;
    };
    const std::string film = dir().file("film.avi");
    testsupport::writeFile(film, "RIFF");
    const std::string program = dir().file("spelare.sh");
    testsupport::writeFile(program, "#!/bin/sh\n");
    // The program is made executable so that the injected failure, not a missing permission, is
    // what stops it.
    fs::permissions(program, fs::perms::owner_all);
    const struct {
        const char* what;
        void (*breakIt)(platform::posix::SystemCalls&);
    } cases[] = {
        {"pipe", [](auto& c) { c.pipe2 = [](int*, int) { return failWith(EMFILE); }; }},
        {"fork", [](auto& c) { c.fork = []() -> pid_t { return failWith(EAGAIN); }; }},
    };
    TAviForm& f = makeForm();
    f.PreviewerPath = program;
    f.FilmLista.addRow(film);
    f.FilmLista.setSelectedRow(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        headless::reset();
        const int before = openDescriptors();
        c.breakIt(systemCalls());
        f.Play.userClick();
        systemCalls() = realSystemCalls();
        EXPECT_EQ(openDescriptors(), before);
        ASSERT_EQ(headless::messageBoxes().size(), 1u);
        EXPECT_EQ(headless::messageBoxes()[0].caption, "Fel!");
    }
}

} // namespace
