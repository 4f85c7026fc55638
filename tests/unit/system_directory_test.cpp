// The system directory of the Wine prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/system.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(SystemDirectory, System32OrSyswow64ByThePrefixArchitecture)
{
    testsupport::TempDir dir;
    // An "#arch" line ahead of the first section decides, whatever directories exist: win64 gives
    // syswow64 even without that directory, and win32 gives system32 despite a stray one. Without
    // such a line the presence of syswow64 decides. The fourth case has its "#arch=win32" after
    // "[Software]", where it does not count, so the answer is syswow64.
    const struct {
        const char* what;
        const char* systemReg;   // nullptr: no system.reg
        bool syswow64;           // whether drive_c/windows/syswow64 exists
        const char* expected;
    } cases[] = {
        {"64-bit", "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n[Software] 1\n", true, "syswow64"},
        {"64-bit, CRLF", "WINE REGISTRY Version 2\r\n#arch=win64\r\n", false, "syswow64"},
        {"32-bit with a stray syswow64", "WINE REGISTRY Version 2\n#arch=win32\n", true, "system32"},
        {"no arch line, syswow64", "WINE REGISTRY Version 2\n\n[Software] 1\n#arch=win32\n", true, "syswow64"},
        {"no system.reg, syswow64", nullptr, true, "syswow64"},
        {"no system.reg", nullptr, false, "system32"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh prefix, so a syswow64 made for one cannot sway the next. The
        // space in the name checks that paths are not split.
        const fs::path prefix = dir.path() / ("prefix " + std::to_string(n++));
        fs::create_directories(prefix / "drive_c/windows/system32");
        if (c.syswow64)
            fs::create_directories(prefix / "drive_c/windows/syswow64");
        if (c.systemReg)
            testsupport::writeFile((prefix / "system.reg").string(), c.systemReg);
        // A trailing separator on the prefix changes nothing.
        testsupport::ScopedEnv env("WINEPREFIX", prefix.string() + "/");
        EXPECT_EQ(platform::systemDirectory(), prefix.string() + "/drive_c/windows/" + c.expected);
    }
}

TEST(SystemDirectory, TheTestWin32PrefixAndTheDefaultPrefix)
{
    {
        const std::string prefix = KLIPPVY_WINE_DATA "/win32-prefix";
        testsupport::ScopedEnv env("WINEPREFIX", prefix);
        EXPECT_EQ(platform::systemDirectory(), prefix + "/drive_c/windows/system32");
    }
    // Nothing is created beneath this home, so the expected path is given without its directories
    // existing.
    testsupport::TempDir home;
    testsupport::ScopedEnv noPrefix("WINEPREFIX", "");
    testsupport::ScopedEnv env("HOME", home.path().string());
    EXPECT_EQ(platform::systemDirectory(), home.path().string() + "/.wine/drive_c/windows/system32");
}

} // namespace
