// The version API of Windows and the project's own reader of version
// resources agree on the same files: the system's DLLs and this build's
// programs.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "child_process.h"
#include "pe_reader.h"
#include "platform/system/system.h"
#include "platform/system/version_info.h"
#include "platform/base/win32/wide.h"
#include "test_support.h"

namespace {

struct Version {
    bool found = false;
    platform::FixedFileInfo info;
};

// The three calls build on each other: a size of 0 ends the chain before anything is read, and the
// fixed info is queried from the block that the read filled. A failure at any step leaves found
// false.
Version byTheSystem(const std::string& path)
{
    Version v;
    std::vector<std::uint8_t> block;
    v.found = platform::versionInfoSize(path) > 0 && platform::readVersionInfo(path, block)
              && platform::queryFixedFileInfo(block, v.info);
    return v;
}

// Takes the same three steps through the pe names, which pe_reader.cpp gives the project's reader
// by macro so that both implementations link into one program.
Version byTheReader(const std::string& path)
{
    Version v;
    std::vector<std::uint8_t> block;
    v.found = platform::peVersionInfoSize(path) > 0 && platform::peReadVersionInfo(path, block)
              && platform::peQueryFixedFileInfo(block, v.info);
    return v;
}

} // namespace

TEST(VersionInfo, TheSystemAndTheReaderAgreeOnTheSystemsDlls)
{
    const std::filesystem::path system = platform::win32::widen(platform::systemDirectory());
    int compared = 0;
    int withVersion = 0;
    for (const auto& entry : std::filesystem::directory_iterator(system)) {
        const std::wstring name = entry.path().filename().wstring();
        // The length test must come before the suffix compare, since size() - 4 is unsigned and
        // would wrap for a shorter name. For "a.dll" the compare starts at index 1; case is
        // ignored, so "A.DLL" counts too.
        if (!entry.is_regular_file() || name.size() < 4 || _wcsicmp(name.c_str() + name.size() - 4, L".dll") != 0)
            continue;
        const std::string path = platform::win32::narrow(entry.path().wstring());
        const Version a = byTheSystem(path);
        const Version b = byTheReader(path);
        // Disagreement on whether a version exists ends the test here, while differing numbers are
        // reported and the loop goes on.
        ASSERT_EQ(a.found, b.found) << path;
        EXPECT_EQ(a.info.fileVersionMS, b.info.fileVersionMS) << path;
        EXPECT_EQ(a.info.fileVersionLS, b.info.fileVersionLS) << path;
        EXPECT_EQ(a.info.productVersionMS, b.info.productVersionMS) << path;
        EXPECT_EQ(a.info.productVersionLS, b.info.productVersionLS) << path;
        ++compared;
        withVersion += a.found ? 1 : 0;
    }
    // A prefix holds hundreds of DLLs, nearly all with a version resource.
    EXPECT_GT(compared, 100);
    // Without this floor, two readers that found no version in any file would agree and pass.
    EXPECT_GT(withVersion, 100);
}

TEST(VersionInfo, ThisProgramCarriesTheProjectsVersion)
{
    const std::string self = platform::win32::narrow(win32test::selfPath());
    const Version v = byTheSystem(self);
    ASSERT_TRUE(v.found);
    // The major number is in the high 16 bits and the minor in the low 16: 1.2 would be
    // 0x00010002.
    EXPECT_EQ(v.info.fileVersionMS, (KLIPPVY_VERSION_MAJOR << 16) | KLIPPVY_VERSION_MINOR);
    EXPECT_EQ(v.info.fileVersionLS, 0u);
    const Version r = byTheReader(self);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.info.fileVersionMS, v.info.fileVersionMS);
}

TEST(VersionInfo, FilesWithoutVersionSayNone)
{
    testsupport::TempDir dir;
    // These 19 bytes have the MZ signature but end before offset 0x3C, where a DOS header keeps
    // the position of the PE header.
    testsupport::writeFile(dir.file("text.dll"), "MZ but nothing more");
    // The second file is never created, so a missing file must give the same answer as one without
    // a version.
    for (const std::string& path : {dir.file("text.dll"), dir.file("saknas.dll")}) {
        EXPECT_EQ(platform::versionInfoSize(path), 0u) << path;
        EXPECT_FALSE(byTheSystem(path).found) << path;
    }
}
