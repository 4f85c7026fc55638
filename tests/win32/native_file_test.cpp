// Files through Win32 handles: shared with a program that writes them,
// refused when they are no files on a disc, named in UTF-16.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/base/win32/wide.h"
#include "test_support.h"

namespace {

// Gives the message of a failed open, or an empty string when the open succeeds, so a comparison
// with an expected message also fails if nothing was refused.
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
        // Each holder appends a byte before it reports ready, so the file has 1001 bytes in the
        // first round and 1002 in the second; hence the lower bound on the size below.
        win32test::FileHolder writer(path, share);
        ASSERT_TRUE(writer.ready()) << share;
        // Windows checks sharing both ways: the writer must share reading, and this open must in
        // turn accept a handle that already has write access.
        platform::FileStream stream(path);
        char head[4] = {};
        EXPECT_EQ(stream.read(head, 4), 4u) << share;
        EXPECT_EQ(std::string(head, 4), "aaaa");
        // The writer's byte is there: the size is the file's as it is now.
        EXPECT_GE(stream.size(), 1001) << share;
    }
}

// Small reads are served from a block read ahead: every read gives the
// file's bytes at the stream's position, across the block's end, back
// before it, at the file's end and after the file has grown.
TEST(NativeFile, SmallReadsGiveTheBytesAtThePosition)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("film.avi");
    std::string bytes(10000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    testsupport::writeFile(path, bytes);
    platform::FileStream stream(path);
    struct Read {
        std::int64_t seek; // -1: where the last read ended
        std::size_t count;
    };
    const Read reads[] = {{0, 4},    {-1, 12},   {4090, 12}, {100, 2},   {-1, 3},    {9990, 20},
                          {10000, 4}, {5000, 5000}, {0, 4096}, {-1, 8},   {8191, 2},  {3, 1}};
    std::int64_t at = 0;
    for (const Read& r : reads) {
        if (r.seek >= 0) {
            stream.seek(r.seek);
            at = r.seek;
        }
        std::string got(r.count, '\0');
        got.resize(stream.read(got.data(), r.count));
        const std::string want =
            at < static_cast<std::int64_t>(bytes.size()) ? bytes.substr(static_cast<std::size_t>(at), r.count) : "";
        EXPECT_EQ(got, want) << "at " << at << ", " << r.count << " bytes";
        at += static_cast<std::int64_t>(got.size());
        EXPECT_EQ(stream.position(), at);
    }
    // A read that ended at the file's end, then bytes written after it: the
    // next read there gets them too.
    stream.seek(9990);
    std::string end(20, '\0');
    EXPECT_EQ(stream.read(end.data(), 20), 10u);
    std::ofstream(path, std::ios::binary | std::ios::app) << "MORE";
    stream.seek(9998);
    std::string tail(6, '\0');
    tail.resize(stream.read(tail.data(), 6));
    EXPECT_EQ(tail, bytes.substr(9998) + "MORE");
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
    // Both calls succeed only if the stream's open handle shares delete access, which Windows asks
    // for in a rename as well.
    EXPECT_TRUE(::MoveFileW(platform::win32::widen(path).c_str(), moved.c_str()));
    EXPECT_TRUE(::DeleteFileW(moved.c_str()));
    char head[4] = {};
    // The deleted file's data stays readable through the handle that is still open.
    EXPECT_EQ(stream.read(head, 4), 4u);
}

// Reads at positions come from several threads at once, interleaved with
// the stream's own reads, on a file as it is, moved, or deleted while open
// (where no second handle can be opened on it).
TEST(NativeFile, ReadsAtPositionsFromSeveralThreads)
{
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 13 % 251);
    for (const char* change : {"none", "moved", "deleted"}) {
        testsupport::TempDir dir;
        const std::string path = dir.file("film.mpg");
        testsupport::writeFile(path, bytes);
        platform::FileStream stream(path);
        ASSERT_TRUE(stream.readsAtPositions());
        const std::wstring moved = platform::win32::widen(dir.file("flyttad.mpg"));
        if (std::string(change) != "none") {
            ASSERT_TRUE(::MoveFileW(platform::win32::widen(path).c_str(), moved.c_str())) << change;
        }
        if (std::string(change) == "deleted") {
            ASSERT_TRUE(::DeleteFileW(moved.c_str()));
        }
        constexpr int kThreads = 4;
        constexpr std::size_t kPiece = 65536;
        std::vector<std::string> got(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (std::size_t at = t * kPiece; at < bytes.size() + kPiece; at += kThreads * kPiece) {
                    std::string piece(kPiece, '\0');
                    piece.resize(stream.readAt(static_cast<std::int64_t>(at), piece.data(), kPiece));
                    got[t] += piece;
                }
            });
        std::string head(5000, '\0');
        stream.seek(100);
        head.resize(stream.read(head.data(), head.size()));
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(head, bytes.substr(100, 5000)) << change;
        for (int t = 0; t < kThreads; ++t) {
            std::string want;
            for (std::size_t at = t * kPiece; at < bytes.size(); at += kThreads * kPiece)
                want += bytes.substr(at, kPiece);
            EXPECT_TRUE(got[t] == want) << change << ", thread " << t << ": " << got[t].size() << " bytes";
        }
        char tail[8] = {};
        EXPECT_EQ(stream.readAt(static_cast<std::int64_t>(bytes.size()) - 3, tail, 8), 3u) << change;
    }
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
    // The film symbol lies outside the basic plane and takes two UTF-16 units, so the conversion
    // must handle surrogate pairs.
    const std::string path = dir.file("film åäö 日本 Ελληνικά 🎬.mpg");
    testsupport::writeFile(path, std::string(3000, 'b'));
    platform::FileStream stream(path);
    EXPECT_EQ(stream.size(), 3000);
    // Two bytes remain from 2998, so a read of four returns 2 and stops at 3000.
    stream.seek(2998);
    char tail[4] = {};
    EXPECT_EQ(stream.read(tail, 4), 2u);
    EXPECT_EQ(stream.position(), 3000);
}
