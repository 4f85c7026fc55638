// Names as a Windows user gives them: patterns the programs expand
// themselves, the system's device names, and paths shown with \ only.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/codec_list.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/base/win32/wide.h"
#include "platform/system/folder_files.h"
#include "platform/system/system.h"
#include "platform/system/wildcards.h"
#include "child_process.h"
#include "test_support.h"

using platform::win32::narrow;
using platform::win32::widen;
using win32test::run;
using win32test::ProgramRun;

namespace {

// Opening the stream is the whole probe. It closes again at the end of the try block, and an empty
// result means that the constructor threw nothing. Only platform::Error is turned into text;
// another exception goes on to the test.
std::string errorOf(const std::string& path)
{
    try {
        platform::FileStream stream(path);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return {};
}

// SetFileAttributesW replaces the file's whole set of attributes rather than adding to it. An
// ASSERT that fails here leaves only this helper, so the calling test still runs on.
void setAttributes(const std::string& path, DWORD attributes)
{
    ASSERT_TRUE(::SetFileAttributesW(widen(path).c_str(), attributes));
    ASSERT_TRUE(::GetFileAttributesW(widen(path).c_str()) & attributes) << path;
}

// The first column of each row the checker wrote.
std::vector<std::string> firstColumns(const std::string& out)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        // A last line without a newline still counts: end becomes the size, and start then passes
        // it and ends the loop.
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        // Without a tab, find gives npos and substr keeps the whole line. "a.avi\tok\nb.avi" thus
        // gives "a.avi" and "b.avi".
        names.push_back(line.substr(0, line.find('\t')));
        start = end + 1;
    }
    return names;
}

} // namespace

TEST(WindowsNames, PatternsStandForTheirVisibleMatchesSortedByName)
{
    testsupport::TempDir dir;
    const std::string d = dir.file("");
    for (const char* name : {"b.avi", "A.avi", "c.AVI", "x.mpg", "xy.mpeg", "dold.avi", "system.avi"})
        testsupport::writeFile(d + name, "RIFF");
    setAttributes(d + "dold.avi", FILE_ATTRIBUTE_HIDDEN);
    setAttributes(d + "system.avi", FILE_ATTRIBUTE_SYSTEM);
    ::CreateDirectoryW(widen(d + "mapp.avi").c_str(), nullptr);
    // The same folder written with /, while the case that uses it expects its names back with \.
    std::string slashed = d;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');

    // names holds the expected result in order; unmatched tells whether the given text itself is
    // to be reported as matching nothing.
    struct Case {
        std::string given;
        bool withFolders;
        std::vector<std::string> names;
        bool unmatched;
    };
    // The hidden and system files must stay out of every match, and mapp.avi, a folder, comes in
    // only when withFolders is set. "X*" finding x.mpg shows that case is ignored. A name without
    // * or ? passes through even if no such file exists, as saknas.avi does, whereas a pattern
    // without matches gives no names and lands in unmatched.
    const Case cases[] = {
        {d + "*.avi", false, {d + "A.avi", d + "b.avi", d + "c.AVI"}, false},
        {d + "*.avi", true, {d + "A.avi", d + "b.avi", d + "c.AVI", d + "mapp.avi"}, false},
        {slashed + "?.avi", false, {d + "A.avi", d + "b.avi", d + "c.AVI"}, false},
        {d + "X*", false, {d + "x.mpg", d + "xy.mpeg"}, false},
        {d + "*.mpe", false, {}, true},   // not "xy.mpeg" by its short name
        {d + "*.*", false, {d + "A.avi", d + "b.avi", d + "c.AVI", d + "x.mpg", d + "xy.mpeg"}, false},
        {d + "inget*.mpg", false, {}, true},
        {d + "b.avi", false, {d + "b.avi"}, false},
        {d + "saknas.avi", false, {d + "saknas.avi"}, false},
        {d + "m*\\b.avi", false, {d + "m*\\b.avi"}, false},   // only the last part is a pattern
    };
    for (const Case& c : cases) {
        const platform::ExpandedNames got = platform::expandWildcards({c.given}, c.withFolders);
        EXPECT_EQ(got.names, c.names) << c.given;
        EXPECT_EQ(got.unmatched, c.unmatched ? std::vector<std::string>{c.given} : std::vector<std::string>{})
            << c.given;
    }
}

TEST(WindowsNames, TheCheckerExpandsItsPatternsAndNamesOneThatMatchesNothing)
{
    testsupport::TempDir dir;
    const std::string d = dir.file("");
    const std::string film = testsupport::readFile(KLIPPVY_FIXTURES "/xvid_mp3.avi");
    for (const char* name : {"xb.avi", "Xa.avi", "y.avi", "Åsa öl 日本語 🎬.avi"})
        testsupport::writeFile(d + name, film);
    ::CreateDirectoryW(widen(d + "sub").c_str(), nullptr);
    testsupport::writeFile(d + "sub\\z.avi", film);

    const ProgramRun got = run(widen(KLIPPVY_CHECK_PROGRAM), L"-j 1 x*.avi sub/* \"Å*\" inget*.mpg", d);
    EXPECT_EQ(firstColumns(got.out),
              (std::vector<std::string>{"Xa.avi", "xb.avi", "sub\\z.avi", "Åsa öl 日本語 🎬.avi"}))
        << got.out << got.err;
    EXPECT_NE(got.err.find("Hittar inga filer som matchar \"inget*.mpg\""), std::string::npos) << got.err;
    // One pattern without matches makes the status 1, although the other films were still checked
    // and listed.
    EXPECT_EQ(got.status, 1u);

    const ProgramRun all = run(widen(KLIPPVY_CHECK_PROGRAM), L"-j 1 *.avi", d);
    // The four films directly in d; sub\z.avi is not among them, since * does not reach into
    // folders.
    EXPECT_EQ(firstColumns(all.out).size(), 4u) << all.out << all.err;
    EXPECT_EQ(all.status, 0u) << all.err;

    const ProgramRun help = run(widen(KLIPPVY_CHECK_PROGRAM), L"--help", d);
    EXPECT_NE(help.out.find("* eller ? i sin sista del"), std::string::npos) << help.out;
}

TEST(WindowsNames, TheSystemsDevicesAreSaidToBeNoFiles)
{
    testsupport::TempDir dir;
    // Case does not matter, and a device name stays a device behind a folder path. The vector's
    // type is spelled out because the list mixes literals with a std::string.
    for (const std::string& name : std::vector<std::string>{"CON", "nul", "AUX", "PRN", "COM1", "lpt1", dir.file("NUL")})
        EXPECT_EQ(errorOf(name), "Kan inte öppna filen \"" + name + "\": namnet är en enhet, inte en fil");
    // A file whose name only begins like a device is a file.
    const std::string file = dir.file("CONSOLE.avi");
    // The file has to exist, or opening it would fail for another reason.
    testsupport::writeFile(file, "RIFF");
    EXPECT_EQ(errorOf(file), "");
}

TEST(WindowsNames, PathsShownUseBackslashesOnly)
{
    platform::setExecutableDirectoryForTesting("C:\\Program Files\\Klippvy\\alone\\");
    // The text must be fetched while the made-up folder is set; the checks below use the saved
    // string.
    const std::string missing = codecListMissingText();
    platform::setExecutableDirectoryForTesting("");
    EXPECT_EQ(missing.find('/'), std::string::npos) << missing;
    EXPECT_NE(missing.find("C:\\Program Files\\Klippvy\\alone\\"), std::string::npos) << missing;

    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("a.avi"), "RIFF");
    ::CreateDirectoryW(widen(dir.file("inne")).c_str(), nullptr);
    testsupport::writeFile(dir.file("inne\\b.avi"), "RIFF");
    std::string slashed = dir.file("");
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // One name is a file and the other a folder, which stands for the file inside it, hence two
    // results.
    const std::vector<std::string> files = platform::filesForNames({slashed + "a.avi", slashed + "inne"});
    // Fatal on a wrong count, because files[1] is read below.
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& f : files)
        EXPECT_EQ(f.find('/'), std::string::npos) << f;
    EXPECT_EQ(files[1], dir.file("inne\\b.avi"));
}

// A list of names as Notepad and PowerShell write it, in UTF-16 or with a
// UTF-8 byte-order mark, lines ending in CR LF, gives its names whole.
TEST(WindowsNames, TheCheckerReadsListsAsWindowsWritesThem)
{
    testsupport::TempDir dir;
    const std::string d = dir.file("");
    const std::string film = testsupport::readFile(KLIPPVY_FIXTURES "/xvid_mp3.avi");
    const std::vector<std::string> names = {"Xa.avi", "Åsa öl 日本語 🎬.avi"};
    for (const std::string& name : names)
        testsupport::writeFile(d + name, film);
    const std::string lines = names[0] + "\r\n" + names[1] + "\r\n";
    // The byte-order mark for little-endian UTF-16, so each unit below is written low byte first.
    std::string utf16 = "\xFF\xFE";
    // wchar_t is 16 bits on Windows, so a character beyond U+FFFF comes as two units: 🎬 is D83C
    // DFAC and is written as 3C D8 AC DF.
    for (const wchar_t unit : widen(lines)) {
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    const std::pair<const char*, std::string> lists[] = {
        {"utf16.txt", utf16},
        {"utf8.txt", "\xEF\xBB\xBF" + lines},
    };
    for (const auto& [list, bytes] : lists) {
        SCOPED_TRACE(list);
        testsupport::writeFile(d + list, bytes);
        const ProgramRun got = run(widen(KLIPPVY_CHECK_PROGRAM), L"-j 1 --files-from " + widen(list), d);
        // A byte-order mark left on the first name, or a CR left on either, would make these names
        // differ.
        EXPECT_EQ(firstColumns(got.out), names) << got.out << got.err;
        EXPECT_EQ(got.status, 0u) << got.err;
    }
}
