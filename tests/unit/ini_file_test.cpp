// The INI reader: the Windows profile-file conventions, and files that are
// missing, unreadable or garbage.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/base/ascii_case.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/base/ini_file.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

// Each test builds a platform::IniFile over bytes it chose itself and compares sections(),
// readString() and, where a file may be refused or cut, problem(). Syntax and encodings are rows
// of one table run by a parameterised test; the tests after it need a setup that a row cannot
// hold, such as missing paths, a source that throws or megabytes of generated text. Each lookup
// passes kDef as its fallback, which no row's text contains, so a key that is not found can be
// told from one with an empty value.
constexpr const char* kDef = "<default>";

// One readString call and its answer. Section and key go in exactly as written, blanks and letter
// case included; expected is kDef where nothing may be found.
struct Lookup {
    std::string section;
    std::string key;
    std::string expected;
};

// One file and all that is asked of it. The name also becomes the test's name, so two names must
// still differ once everything but letters and digits is dropped.
struct Case {
    const char* name;
    // The raw bytes of the file. Rows with zero bytes need the s suffix on the literal, or the
    // text would end at the first zero.
    std::string text;
    // The complete list in file order, with repeats and the spelling of the file.
    std::vector<std::string> sections;
    std::vector<Lookup> lookups;
};

// Several rows hold a lookup that must fail, and that is their point: with [A] before [a], key j
// stands only in the second, so asking for it gives kDef instead of falling through to the later
// section. In the Windows-1252 row the value's three bytes would make one UTF-8 character, but
// three characters are expected, since the file has no byte-order mark.
const std::vector<Case> kCases = {
    {"CR LF lines, names looked up in any letter case",
     "[Xvid]\r\nDesc=Xvid MPEG-4\r\nDLL=xvidvfw.dll\r\n",
     {"Xvid"},
     {{"Xvid", "Desc", "Xvid MPEG-4"}, {"XVID", "dll", "xvidvfw.dll"}, {"xvid", "Homepage", kDef}}},
    {"LF lines and no final line end", "[A]\nk=v\nj=w", {"A"}, {{"A", "k", "v"}, {"A", "j", "w"}}},
    {"lone CR ends a line", "[A]\rk=v\rj=w\r", {"A"}, {{"A", "k", "v"}, {"A", "j", "w"}}},
    {"blanks around keys and values are removed, inner ones kept",
     "[A]\n  \tkey name \t=  some  value \t\x1A\n",
     {"A"},
     {{"A", "key name", "some  value"}, {"A", "  key name ", "some  value"}}},
    {"the value is everything after the first =", "[A]\nk=a=b = c\n", {"A"}, {{"A", "k", "a=b = c"}}},
    {"a key with an empty value gives the empty text", "[A]\nk=\nj =   \n", {"A"},
     {{"A", "k", ""}, {"A", "j", ""}}},
    {"one pair of matching quotes is removed",
     "[A]\nd=\"double\"\ns='single'\nm=\"mixed'\nq=\"\nqq=\"\"\nin=\"a\"b\"\npad=  \" sp \"  \nhalf=\"open\n",
     {"A"},
     {{"A", "d", "double"},
      {"A", "s", "single"},
      {"A", "m", "\"mixed'"},
      {"A", "q", "\""},
      {"A", "qq", ""},
      {"A", "in", "a\"b"},
      {"A", "pad", " sp "},
      {"A", "half", "\"open"}}},
    {"; starts a comment line, # does not",
     "; header\n[A]\n;k=commented\n  ; indented=comment\n#k=hash\n# note without equals\nk=real\n",
     {"A"},
     {{"A", "k", "real"}, {"A", ";k", kDef}, {"A", "; indented", kDef}, {"A", "#k", "hash"}}},
    {"lines without = are no keys and hide nothing", "[A]\nk\nnoise line\nk=v\n", {"A"},
     {{"A", "k", "v"}, {"A", "noise line", kDef}}},
    {"the first occurrence of a key wins", "[A]\nk=first\nK=second\n", {"A"}, {{"A", "k", "first"}}},
    {"duplicated sections are listed; the first gives all values",
     "[A]\nk=1\n[B]\nk=b\n[a]\nk=2\nj=3\n",
     {"A", "B", "a"},
     {{"A", "k", "1"}, {"a", "j", kDef}, {"b", "k", "b"}}},
    {"a [ line without ] is an ordinary key line", "[A]\n[B=x\n[C\nk=v\n", {"A"},
     {{"A", "[B", "x"}, {"A", "k", "v"}, {"B", "k", kDef}, {"C", "k", kDef}}},
    {"text after the last ] is ignored", "[A] trailing\nk=v\n[x]y]z\nk=w\n", {"A", "x]y"},
     {{"A", "k", "v"}, {"x]y", "k", "w"}}},
    {"blanks around and inside the brackets are removed", "  [  Raw Video \t]  \nk=v\n", {"Raw Video"},
     {{"Raw Video", "k", "v"}, {" raw video ", "k", "v"}}},
    {"keys before the first section and under [] belong nowhere",
     "k=top\n[]\nj=nameless\n[A]\n",
     {"A"},
     {{"", "k", kDef}, {"", "j", kDef}, {"A", "k", kDef}}},
    {"blank and comment-only files have no sections", "\r\n  \t\r\n; only a comment\r\n", {}, {}},
    {"empty file", "", {}, {}},
    {"Windows-1252 names and values come back as UTF-8; only A to Z fold",
     "[\xC5r]\nN\xE4mn=\xE5\x80\x96\n",
     {"\xC3\x85r"},
     {{"\xC3\x85R", "n\xC3\xA4MN", "\xC3\xA5\xE2\x82\xAC\xE2\x80\x93"}, {"\xC3\xA5r", "N\xC3\xA4mn", kDef}}},
    {"a UTF-8 byte-order mark makes the file UTF-8", "\xEF\xBB\xBF[A]\nk=\xC3\xA5\n", {"A"},
     {{"A", "k", "\xC3\xA5"}}},
    {"invalid UTF-8 after the mark is read as Windows-1252", "\xEF\xBB\xBF[A]\nk=\xE5x\n", {"A"},
     {{"A", "k", "\xC3\xA5x"}}},
    {"a UTF-16 byte-order mark makes the file UTF-16",
     "\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\xE5\0\r\0\n\0"s,
     {"A"},
     {{"A", "k", "\xC3\xA5"}}},
    {"big-endian UTF-16", "\xFE\xFF\0[\0A\0]\0\n\0k\0=\0v"s, {"A"}, {{"A", "k", "v"}}},
    {"a zero byte ends a name or value", "[A\0junk]\nk=ab\0cd\nj\0x=y\n"s, {"A"},
     {{"A", "k", "ab"}, {"A", "j", "y"}}},
    {"blanks before the zero byte are removed too", "[ab \0x]\nk \0z=v \0w\n"s, {"ab"},
     {{"ab", "k", "v"}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it, a failure would show the parameter as a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class IniFileConventions : public ::testing::TestWithParam<Case> {};

TEST_P(IniFileConventions, SectionsAndLookups)
{
    const Case& c = GetParam();
    testsupport::TempDir dir;
    const std::string path = dir.file("test.ini");
    testsupport::writeFile(path, c.text);

    const platform::IniFile ini(path);
    // Compares whole vectors, so a missing, extra, reordered or respelled section fails.
    EXPECT_EQ(ini.sections(), c.sections);
    for (const Lookup& l : c.lookups)
        EXPECT_EQ(ini.readString(l.section, l.key, kDef), l.expected)
            << "[" << l.section << "] " << l.key;
}

INSTANTIATE_TEST_SUITE_P(Table, IniFileConventions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // The description in camel case, letters and digits only.
                             std::string out;
                             // Starts true so that the first letter is a capital. "lone CR ends a
                             // line" becomes LoneCREndsALine: letters inside a word keep their
                             // case. GoogleTest accepts only letters, digits and underscores here.
                             bool upper = true;
                             for (const char* p = info.param.name; *p; ++p) {
                                 const char c = *p;
                                 if (std::isalnum(static_cast<unsigned char>(c))) {
                                     out += upper ? static_cast<char>(std::toupper(c)) : c;
                                     upper = false;
                                 } else {
                                     // A run of several separators still gives just one capital,
                                     // as the flag is merely set again.
                                     upper = true;
                                 }
                             }
                             return out;
                         });

// A missing file is no problem; a directory in its place is one, said.
TEST(IniFile, MissingFileOrDirectoryReadsAsEmpty)
{
    testsupport::TempDir dir;
    // Absent file, absent parent folders, and the temporary directory itself, the only one of the
    // three that exists.
    for (const std::string& path : {dir.file("missing.ini"), dir.file("no/such/dir/x.ini"),
                                    dir.path().string()}) {
        const platform::IniFile ini(path);
        EXPECT_TRUE(ini.sections().empty()) << path;
        EXPECT_EQ(ini.readString("A", "k", kDef), kDef) << path;
        if (path == dir.path().string())
            EXPECT_NE(ini.problem().find("det är en mapp"), std::string::npos) << ini.problem();
        else
            EXPECT_EQ(ini.problem(), "") << path;
    }
}

// Among many sections of the same names in mixed letter case, each name's
// first section answers.
TEST(IniFile, FirstOfManySameNamedSectionsAnswers)
{
    const std::vector<std::string> names = {"xvid", "XVID", "Xvid", "xViD", "DIVX", "divx", "DivX"};
    std::string text;
    // There are 7 names, so i * 7 drops out of the remainder and the spelling is names[(i / 5) %
    // 7]: runs of five equal sections, 0 to 4 xvid, 5 to 9 XVID, 20 to 24 DIVX, starting over at
    // 35. Each section stores its own index under n.
    for (int i = 0; i < 300; ++i)
        text += "[" + names[(i * 7 + i / 5) % names.size()] + "]\nn=" + std::to_string(i) + "\n";
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("dup.ini"), text);

    const platform::IniFile ini(dir.file("dup.ini"));
    // Must stop the test on failure, because the search below indexes the list without a bound.
    ASSERT_EQ(ini.sections().size(), 300u);
    for (const char* name : {"XVID", "divx"}) {
        // The index found is also the value expected under n: 0 for XVID and 20 for divx.
        std::size_t first = 0;
        while (platform::lowerAscii(ini.sections()[first]) != platform::lowerAscii(name))
            ++first;
        EXPECT_EQ(ini.readString(name, "n", kDef), std::to_string(first)) << name;
    }
}

// A file whose read fails halfway gives nothing rather than half a file.
TEST(IniFile, ReadErrorReadsAsEmpty)
{
    // Hands out a complete section and key, then throws on the second read. A reader that kept
    // what it had so far would answer v for k.
    class FailingSource final : public platform::FileSource {
    public:
        std::size_t read(void* buffer, std::size_t count) override
        {
            if (served_)
                throw platform::Error("Kan inte läsa filen: in- eller utmatningsfel");
            served_ = true;
            const std::string head = "[A]\nk=v\n";
            const std::size_t n = std::min(count, head.size());
            head.copy(static_cast<char*>(buffer), n);
            return n;
        }
        void seek(std::int64_t) override {}
        std::int64_t position() override { return 0; }
        // Far more than the 8 bytes served, so the first short read does not look like the whole
        // file.
        std::int64_t size() override { return 1000; }

    private:
        bool served_ = false;
    };
    platform::setFileOpenerForTesting(
        [](const std::string&) { return std::make_unique<FailingSource>(); });
    const platform::IniFile ini("any.ini");
    // Cleared at once so that later tests do not get the fake. The error text expected below must
    // therefore come from the read made during construction.
    platform::setFileOpenerForTesting({});

    EXPECT_TRUE(ini.sections().empty());
    EXPECT_EQ(ini.readString("A", "k", kDef), kDef);
    EXPECT_NE(ini.problem().find("in- eller utmatningsfel"), std::string::npos) << ini.problem();
}

// Past 8 MiB nothing is read; the line the limit cuts through is not read
// either, so no value is a fragment.
TEST(IniFile, TheLimitCutsNoLineInHalf)
{
    std::string text = "[A]\nfirst=whole\n";
    const std::string filler = "[Filler]\nDesc=" + std::string(100, 'x') + "\n";
    while (text.size() + filler.size() < (8u << 20))
        text += filler;
    // The loop stops at 16 + 72944 * 115 = 8388576 bytes, 32 short of the limit, so this line gets
    // 12 semicolons and ends 19 bytes before it. The subtraction is unsigned: the texts above must
    // leave at least 20 bytes, or the length wraps to a huge number.
    text += std::string((8u << 20) - 20 - text.size(), ';') + "\n";
    // The section line and "last=" take 9 of those 19 bytes, so 10 of the 30 letters lie before
    // the limit.
    text += "[B]\nlast=" + std::string(30, 'y') + "\n"; // the limit falls inside this value
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("big.ini"), text);
    const platform::IniFile ini(dir.file("big.ini"));
    EXPECT_EQ(ini.readString("A", "first", kDef), "whole");
    // The header line of B ends before the limit, so the section is listed although its only key
    // is dropped.
    EXPECT_EQ(ini.sections().back(), "B");
    EXPECT_EQ(ini.readString("B", "last", kDef), kDef);
    EXPECT_NE(ini.problem().find("större än 8 MB"), std::string::npos) << ini.problem();
}

// Megabytes of noise rich in brackets, "=" and line ends make a great many
// sections; reading them all must finish, and a section after the noise is
// still found.
TEST(IniFile, GarbageOfSeveralMegabytes)
{
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(12345);
    std::string text;
    text.reserve(6u << 20);
    const std::string structure = "[]=;\r\n \"";
    while (text.size() < (6u << 20)) {
        // One draw serves both choices from separate bits: the lowest two pick the branch, a
        // quarter of the draws being structure, bits 8 to 10 pick one of its 8 characters, and
        // bits 16 to 23 give the noise byte.
        const unsigned r = rng();
        if (r % 4 == 0)
            text.push_back(structure[(r >> 8) % structure.size()]);
        else
            text.push_back(static_cast<char>(r >> 16));
    }
    // The leading line feed closes whatever line the noise left open. The text stays below the 8
    // MiB limit, so this section is still read.
    text += "\n[Needle]\nkey = found\n";
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("garbage.ini"), text);

    const platform::IniFile ini(dir.file("garbage.ini"));
    const auto& names = ini.sections();
    ASSERT_GT(names.size(), 1000u);
    EXPECT_EQ(names.back(), "Needle");
    EXPECT_EQ(ini.readString("needle", "KEY", kDef), "found");
    for (const std::string& name : names) {
        ASSERT_FALSE(name.empty());
        // Adding the zero byte to a std::string keeps it in the search set; in a plain literal it
        // would end the set.
        ASSERT_EQ(name.find_first_of("\r\n"s + '\0'), std::string::npos);
        // The result is dropped: what counts is that a lookup in every section returns, and soon
        // enough with this many of them.
        ini.readString(name, "Desc", kDef);
    }
}

} // namespace
