// The checker's rows as a Windows program writes them, to a pipe and to a
// file, and how many files it checks at once unless told.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/base/win32/wide.h"
#include "platform/system/system.h"
#include "child_process.h"
#include "test_support.h"

namespace {

// The lines of the text, each without its CR LF; a bare LF or CR is kept
// in its line, so that it shows in a comparison.
std::vector<std::string> crLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace

TEST(CheckerOutput, RowsEndInCrLfOnAPipeAndInAFileInTheGivenOrder)
{
    testsupport::TempDir dir;
    const std::string d = dir.file("");
    const std::string film = testsupport::readFile(KLIPPVY_FIXTURES "/xvid_mp3.avi");
    for (const char* name : {"a.avi", "b.avi", "c.avi"})
        testsupport::writeFile(d + name, film);
    const std::wstring checker = platform::win32::widen(KLIPPVY_CHECK_PROGRAM);

    const win32test::ProgramRun one = win32test::run(checker, L"-j 1 a.avi b.avi c.avi", d);
    const std::vector<std::string> rows = crLfLines(one.out);
    ASSERT_EQ(rows.size(), 3u) << one.out << one.err;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].find('\n'), std::string::npos) << rows[i];
        EXPECT_EQ(rows[i].substr(0, 6), std::string(1, static_cast<char>('a' + i)) + ".avi\t");
    }
    EXPECT_EQ(win32test::run(checker, L"-j 3 a.avi b.avi c.avi", d).out, one.out);

    // A file as standard output gets the same bytes, a missing film's
    // message going to standard error.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::string outPath = d + "rader.txt";
    HANDLE out = ::CreateFileW(platform::win32::widen(outPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    const win32test::ProgramRun toFile = win32test::run(checker, L"-j 2 a.avi saknas.avi b.avi c.avi", d, out);
    ::CloseHandle(out);
    EXPECT_EQ(toFile.status, 1u);
    EXPECT_NE(toFile.err.find("saknas.avi"), std::string::npos) << toFile.err;
    const std::vector<std::string> fileRows = crLfLines(testsupport::readFile(outPath));
    ASSERT_EQ(fileRows.size(), 4u) << testsupport::readFile(outPath);
    EXPECT_EQ(fileRows[0], rows[0]);
    EXPECT_EQ(fileRows[1].substr(0, 11), "saknas.avi\t");
    EXPECT_EQ(fileRows[2], rows[1]);
    EXPECT_EQ(fileRows[3], rows[2]);
}

// Under Wine, whose server takes one request at a time, at most four; the
// affinity still counts.
TEST(CheckerOutput, DefaultWorkersUnderWineAreAtMostFour)
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr || ::GetProcAddress(ntdll, "wine_get_version") == nullptr)
        GTEST_SKIP() << "not under Wine";
    EXPECT_EQ(platform::defaultCheckWorkers(), std::min(platform::usableProcessors(), 4u));
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    ASSERT_TRUE(::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system));
    const DWORD_PTR first = process & (~process + 1);
    ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), first));
    EXPECT_EQ(platform::defaultCheckWorkers(), 1u);
    ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), process));
}
