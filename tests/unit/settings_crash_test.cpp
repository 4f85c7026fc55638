// The settings store killed at random moments while it writes: every time,
// the registry file is the old one or the new one, it parses, and nothing
// else is left in the settings directory.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "app_fixture.h"
#include "platform/base/error.h"
#include "platform/system/posix/wine_registry.h"
#include "platform/system/posix/wine_registry_file.h"
#include "platform/system/registry.h"

namespace fs = std::filesystem;

namespace {

const char* const kKey = "\\Software\\Kanalgrus\\Klippvu";

// A fork is slow under AddressSanitizer; fewer rounds keep the test short.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 80;
#else
constexpr int kRounds = 200;
#endif

struct Stored {
    std::int32_t checkMpeg = -1;
    std::string previewer;
};

Stored readBack()
{
    platform::posix::forgetCachedRegistry();
    platform::Registry reg(platform::RootKey::LocalMachine);
    Stored s;
    if (reg.openKeyReadOnly(kKey)) {
        s.checkMpeg = reg.readInteger("CheckMPEG");
        s.previewer = reg.readString("Previewer");
    }
    return s;
}

std::string previewerOf(std::int32_t n)
{
    return "/usr/bin/spelare-" + std::to_string(n);
}

// Stores the settings without end: CheckMPEG n and Previewer n together,
// for n = from + 1, from + 2, ... Every other round goes through the main
// window's close query, which stores the settings as the program does.
// Says on `ready` when it is about to begin.
[[noreturn]] void storeForever(std::int32_t from, bool throughTheWindow, int ready, const std::string& noCodecs)
{
    try {
        if (throughTheWindow) {
            TAviForm form(noCodecs);
            if (::write(ready, "r", 1) != 1)
                ::_exit(4);
            for (std::int32_t n = from + 1;; ++n) {
                form.CMPEG.setChecked(n % 2 != 0);
                form.PreviewerPath = previewerOf(n);
                form.FormCloseQuery();
            }
        }
        if (::write(ready, "r", 1) != 1)
            ::_exit(3);
        for (std::int32_t n = from + 1;; ++n) {
            platform::RegistryWriteBatch batch;
            platform::Registry reg(platform::RootKey::LocalMachine);
            if (!reg.openKey(kKey, true))
                ::_exit(3);
            reg.writeInteger("CheckMPEG", n);
            reg.writeString("Previewer", previewerOf(n));
            batch.commit();
        }
    } catch (...) {
        ::_exit(2);
    }
}

class SettingsCrashTest : public AppFixture {};

TEST_F(SettingsCrashTest, KilledWhileStoringLeavesTheOldOrTheNewFile)
{
    {
        platform::Registry reg(platform::RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeInteger("CheckMPEG", 0);
        reg.writeString("Previewer", previewerOf(0));
    }
    const fs::path own = fs::path(config()) / "klippvy";
    // The lock file stays by design: it is what the writers lock.
    const std::set<std::string> allowed = {"system.reg", "system.reg.lock"};

    std::mt19937 rng(4711);
    Stored before{0, previewerOf(0)};
    std::int32_t last = 0;  // the Previewer number stored so far
    int rounds = 0, changed = 0, leftovers = 0;
    for (; rounds < kRounds; ++rounds) {
        const bool window = rounds % 2 != 0;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            storeForever(last, window, ready[1], dir().file("none.dat"));
        ::close(ready[1]);
        char r = 0;
        const bool began = ::read(ready[0], &r, 1) == 1;
        ::close(ready[0]);
        if (began)
            ::usleep(static_cast<useconds_t>(rng() % 6000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with " << WEXITSTATUS(status);

        // A writer killed in the moment between naming its complete new
        // file and renaming it over the old one leaves that name; the next
        // writer removes it. Nothing else may be there.
        for (const auto& entry : fs::directory_iterator(own)) {
            const std::string name = entry.path().filename().string();
            if (allowed.count(name))
                continue;
            ++leftovers;
            EXPECT_TRUE(name.size() == 31 && name.rfind(".system.reg.klippvy-temp-", 0) == 0)
                << "round " << rounds << " left " << name;
            EXPECT_NO_THROW(platform::posix::RegistryFile::parse(testsupport::readFile(entry.path().string()), name))
                << "round " << rounds << " left an incomplete " << name;
        }

        Stored s;
        ASSERT_NO_THROW(s = readBack()) << "round " << rounds;
        const std::string prefix = previewerOf(0).substr(0, previewerOf(0).size() - 1);
        ASSERT_EQ(s.previewer.rfind(prefix, 0), 0u) << "round " << rounds << ": " << s.previewer;
        const std::int32_t n = std::stoi(s.previewer.substr(prefix.size()));
        // The writer stores CheckMPEG k with Previewer k, for k from last + 1
        // on: what is there is the state before, or one whole step; never
        // one value of a store with the other of an earlier one.
        const auto check = [window](std::int32_t k) { return window ? k % 2 : k; };
        const bool same = s.checkMpeg == before.checkMpeg && n == last;
        const bool step = n > last && s.checkMpeg == check(n);
        EXPECT_TRUE(same || step) << "round " << rounds << ": CheckMPEG " << s.checkMpeg << " with Previewer " << n
                                  << ", before CheckMPEG " << before.checkMpeg << " with Previewer " << last;
        changed += !same;
        before = s;
        last = n;
        if (HasFailure())
            break;
    }
    std::printf("[ rounds   ] %d, %d of them stored something before the kill, %d left a named new file\n", rounds,
                changed, leftovers);

    // One store that is not interrupted cleans up after them all.
    {
        platform::Registry reg(platform::RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey(kKey, true));
        reg.writeInteger("CheckMPEG", 1);
    }
    std::set<std::string> present;
    for (const auto& entry : fs::directory_iterator(own))
        present.insert(entry.path().filename().string());
    EXPECT_EQ(present, allowed);
}

} // namespace
