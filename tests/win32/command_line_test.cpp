// Starting the previewer: its one argument arrives whole, whatever it holds.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "platform/system/shell.h"
#include "platform/system/win32/command_line.h"
#include "platform/base/win32/wide.h"
#include "test_support.h"

namespace {

const wchar_t* const kArguments[] = {
    L"C:\\Filmer\\film.avi",
    L"C:\\Mina filmer\\semester 2003.mpg",
    L"C:\\Filmer\\",
    L"C:\\Filmer\\\\",
    L"\\\\server\\delad\\film \"bäst\".avi",
    L"a\\\"b",
    L"slut med citattecken\"",
    L"",
    L"tab\there",
    L"åäö 日本 🎬",
};

} // namespace

TEST(CommandLine, EveryArgumentComesBackWholeFromTheSystemsParser)
{
    for (const wchar_t* argument : kArguments) {
        const std::wstring line = platform::win32::commandLine(L"C:\\Program Files\\Visare\\visare.exe", argument);
        int count = 0;
        wchar_t** parsed = ::CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(parsed, nullptr);
        // The program and one argument. Left unquoted, "C:\Mina filmer\semester 2003.mpg" would
        // fall into three pieces and give 4; a lost empty argument would give 1.
        ASSERT_EQ(count, 2) << platform::win32::narrow(line);
        EXPECT_EQ(std::wstring(parsed[0]), L"C:\\Program Files\\Visare\\visare.exe");
        EXPECT_EQ(std::wstring(parsed[1]), argument) << platform::win32::narrow(line);
        ::LocalFree(parsed);
    }
}

// The lines split without the system's parser give what it gives; the
// others are left to it.
TEST(CommandLine, PlainLinesAreSplitAsTheSystemSplitsThem)
{
    const struct {
        const wchar_t* line;
        bool plain;
    } cases[] = {
        {L"klippvy-check.exe film.avi", true},
        {L"\"C:\\Program Files\\Klippvy\\klippvy-check.exe\" -j 1  C:\\Filmer\\a.avi\t", true},
        {L"\"C:\\x y\\k.exe\"film.avi b\\\\ c\\", true},
        {L"k.exe   \t ", true},
        {L"k.exe åäö\\日本 🎬", true},
        {L"C:\\k.exe", true},
        {L"\"C:\\k.exe\"", true},
        {L"k.exe \"Mina filmer\\a.avi\"", false},
        {L"k.exe a\\\"b", false},
        {L"\"k.exe", false},
        {L" k.exe a", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        const std::string shown = platform::win32::narrow(c.line);
        const auto plain = platform::win32::plainArguments(c.line);
        ASSERT_EQ(plain.has_value(), c.plain) << shown;
        // A line left to the system has no result of its own to compare.
        if (!plain)
            continue;
        int count = 0;
        wchar_t** parsed = ::CommandLineToArgvW(c.line, &count);
        ASSERT_NE(parsed, nullptr);
        EXPECT_EQ(*plain, std::vector<std::wstring>(parsed, parsed + count)) << shown;
        ::LocalFree(parsed);
    }
}

TEST(CommandLine, TheStartedProgramGetsTheFilmAsItsOnlyArgument)
{
    testsupport::TempDir dir;
    const std::string out = dir.file("argument.txt");
    // The started child inherits the variable, and so writes down its arguments instead of running
    // tests.
    testsupport::ScopedEnv env("KLIPPVY_ARGUMENTS_OUT", out);
    // The file is deleted before each start, or the second round would take the first one's answer
    // for its own.
    for (const wchar_t* argument : {L"C:\\Mina filmer\\film \"ett\".avi", L"D:\\slut\\"}) {
        ::DeleteFileW(platform::win32::widen(out).c_str());
        ASSERT_TRUE(platform::startProgram(platform::win32::narrow(win32test::selfPath()),
                                           platform::win32::narrow(argument)));
        std::string got;
        // The child writes in its own time, so the file is polled for up to 500 times 20 ms, ten
        // seconds.
        for (int i = 0; i < 500 && got.empty(); ++i) {
            ::Sleep(20);
            got = testsupport::readFile(out);
        }
        // The whole file is compared: an argument split in two would show as a second line.
        EXPECT_EQ(got, platform::win32::narrow(argument) + "\n");
    }
}

TEST(CommandLine, AProgramThatCannotBeStartedIsReported)
{
    testsupport::TempDir dir;
    // This one exists and is named .exe, but its content is no program, so the start itself has to
    // fail and not just the search for the file.
    testsupport::writeFile(dir.file("inte ett program.exe"), "text");
    EXPECT_FALSE(platform::startProgram(dir.file("saknas.exe"), "film.avi"));
    EXPECT_FALSE(platform::startProgram(dir.file("inte ett program.exe"), "film.avi"));
    EXPECT_FALSE(platform::startProgram("", "film.avi"));
}

TEST(CommandLine, WebAddressesGoToTheOpenerAndNothingElseDoes)
{
    testsupport::TempDir dir;
    const std::string out = dir.file("adress.txt");
    testsupport::ScopedEnv recorder("KLIPPVY_ARGUMENTS_OUT", out);
    // The test program stands in as the opener, so the address is recorded and no browser starts.
    testsupport::ScopedEnv opener("KLIPPVY_URL_OPENER", platform::win32::narrow(win32test::selfPath()));
    ASSERT_TRUE(platform::openWebAddress("www.exempel.se/codec"));
    std::string got;
    for (int i = 0; i < 500 && got.empty(); ++i) {
        ::Sleep(20);
        got = testsupport::readFile(out);
    }
    EXPECT_EQ(got, "http://www.exempel.se/codec\n");
    // A program's path, a file address, a bare word and an empty text are all refused.
    for (const char* refused : {"C:\\Windows\\System32\\calc.exe", "file:///C:/x", "Unknown", ""})
        EXPECT_FALSE(platform::openWebAddress(refused)) << refused;
}
