// Files through Win32 handles: shared with a program that writes them,
// refused when they are no files on a disc, named in UTF-16.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "child_process.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/base/win32/wide.h"
#include "test_support.h"

namespace {

std::string errorOf(const std::string& path)
{
    try {
        platform::FileStream stream(path);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(NativeFile, ReadsAFileThatAnotherProgramIsWriting)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("inspelning.mpg");
    testsupport::writeFile(path, std::string(1000, 'a'));
    for (const char* share : {"read", "all"}) {
        win32test::FileHolder writer(path, share);
        ASSERT_TRUE(writer.ready()) << share;
        platform::FileStream stream(path);
        char head[4] = {};
        EXPECT_EQ(stream.read(head, 4), 4u) << share;
        EXPECT_EQ(std::string(head, 4), "aaaa");
        // The writer's byte is there: the size is the file's as it is now.
        EXPECT_GE(stream.size(), 1001) << share;
    }
}

TEST(NativeFile, AFileHeldWithoutSharingNamesTheOtherProgram)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("låst.avi");
    testsupport::writeFile(path, "RIFF");
    win32test::FileHolder holder(path, "none");
    ASSERT_TRUE(holder.ready());
    EXPECT_EQ(errorOf(path), "Kan inte öppna filen \"" + path + "\": filen används av ett annat program");
}

TEST(NativeFile, AnOpenStreamLetsOthersRenameAndDelete)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("film.avi");
    testsupport::writeFile(path, "RIFF....AVI ");
    platform::FileStream stream(path);
    const std::wstring moved = platform::win32::widen(dir.file("flyttad.avi"));
    EXPECT_TRUE(::MoveFileW(platform::win32::widen(path).c_str(), moved.c_str()));
    EXPECT_TRUE(::DeleteFileW(moved.c_str()));
    char head[4] = {};
    EXPECT_EQ(stream.read(head, 4), 4u);
}

TEST(NativeFile, RefusalsSayWhy)
{
    testsupport::TempDir dir;
    std::filesystem::create_directory(testsupport::fsPath(dir.file("mapp")));
    // A pipe named as the user may name one: not a file on a disc.
    const std::string pipe = "\\\\.\\pipe\\klippvy-test-" + std::to_string(::GetCurrentProcessId());
    const HANDLE server = ::CreateNamedPipeW(platform::win32::widen(pipe).c_str(), PIPE_ACCESS_DUPLEX,
                                             PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.file("saknas.avi"), "filen finns inte"},
        {dir.file("saknas\\film.avi"), "filen finns inte"},
        {dir.file("mapp"), "det är en mapp"},
        {pipe, "det är ingen vanlig fil"},
        {"NUL", "namnet är en enhet, inte en fil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.path), "Kan inte öppna filen \"" + c.path + "\": " + c.reason) << c.path;
    ::CloseHandle(server);
}

TEST(NativeFile, NamesInAnyScript)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("film åäö 日本 Ελληνικά 🎬.mpg");
    testsupport::writeFile(path, std::string(3000, 'b'));
    platform::FileStream stream(path);
    EXPECT_EQ(stream.size(), 3000);
    stream.seek(2998);
    char tail[4] = {};
    EXPECT_EQ(stream.read(tail, 4), 2u);
    EXPECT_EQ(stream.position(), 3000);
}
