// The registry over Wine's registry files: reading the text format, the
// program's own files over the prefix, and writes that keep everything else.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/system/posix/wine_registry.h"
#include "platform/system/posix/wine_registry_file.h"
#include "platform/system/registry.h"
#include "test_support.h"

namespace fs = std::filesystem;
using platform::Registry;
using platform::RootKey;

namespace {

// Exercises the registry by laying out small files in Wine's text format under a temporary
// directory, then comparing what Registry returns, or the bytes left on disk, with what is
// expected. Two layers meet in these tests: the prefix's files, which must stay unwritten, and the
// program's own files under config, which win value by value. Parsed files are cached across
// Registry objects, so the tests drop that cache when they swap files or want proof that a write
// reached the disk. Checks needing another user or a second writer run in forked children; some
// later ones call RegistryFile directly.
std::string readFile(const fs::path& path)
{
    return testsupport::readFile(path.string());
}

void writeFile(const fs::path& path, const std::string& text)
{
    testsupport::writeFile(path.string(), text);
}

const std::string kHeader = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win32\n";

// A Wine prefix and a configuration directory in a fresh temporary directory.
class WineRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the prefix directory is made here. The config directory is left out, so tests can
        // also see the registry start without an own file and create it on the first write.
        fs::create_directories(dir_ / "prefix");
        // The cache outlives a Registry object and therefore a test, so it is cleared on both
        // sides: here against what ran before, and in TearDown so that nothing read from this
        // directory stays behind once it is gone.
        platform::posix::forgetCachedRegistry();
    }
    void TearDown() override
    {
        platform::posix::forgetCachedRegistry();
    }

    // These three paths have to agree with where the registry looks while the sandbox stands; the
    // tests write here and expect Registry to find it without being told a path.
    fs::path prefixSystem() const { return dir_ / "prefix" / "system.reg"; }
    fs::path prefixUser() const { return dir_ / "prefix" / "user.reg"; }
    fs::path ownSystem() const { return dir_ / "config" / "klippvy" / "system.reg"; }

    testsupport::Sandbox sandbox_;
    // Initialised from sandbox_, so it must stay declared after it: members are constructed in the
    // order of declaration.
    const fs::path dir_ = sandbox_.path();
};

enum class Read { String, Integer };

// One line of registry text and the outcome of reading it. A null text means that the read must
// throw, for both kinds of read, which is why integer cases that succeed carry an empty string
// there instead.
struct ValueCase {
    const char* lines;  // value lines in the key [Test]
    const char* name;
    Read read;
    const char* text;   // expected string, or nullptr when Error is expected
    // Compared only when an integer read is expected to succeed; the other rows fill it with 0.
    std::int32_t number;
};

// The rows pin down where escapes end. A \x escape takes at most four hex digits, so \x00e5bc is å
// followed by "bc"; an octal one takes at most three, so \101\1010 is A, A and 0. Strings given as
// hex are 16-bit units, low byte first, and stop at the first zero unit, which is why the 79,00
// after it is dropped. In hex(4) the low byte also comes first: 2a,01,00,00 is 0x12a, or 298. A
// value that is missing reads as an empty string but makes an integer read throw.
const ValueCase kValueCases[] = {
    {R"("v"="plain")", "v", Read::String, "plain", 0},
    {R"("v"="a\\b\"c")", "v", Read::String, "a\\b\"c", 0},
    {R"("v"="t\tn\nr\r")", "v", Read::String, "t\tn\nr\r", 0},
    {R"("v"="cut\0after")", "v", Read::String, "cut", 0},
    {R"("v"="\xe5\xe4\xf6")", "v", Read::String, "åäö", 0},
    {R"("v"="\x00e5bc")", "v", Read::String, "åbc", 0},
    {R"("v"="\xd83d\xde00")", "v", Read::String, "\xF0\x9F\x98\x80", 0},
    {R"("v"="\101\1010")", "v", Read::String, "AA0", 0},
    {"\"v\"=\"åäö\"", "v", Read::String, "åäö", 0},
    {"\"v\"=\"\xE5\"", "v", Read::String, "å", 0},  // a raw byte that is not UTF-8: Windows-1252
    {R"("v"=str(2):"%SystemRoot%\\x")", "v", Read::String, "%SystemRoot%\\x", 0},
    {R"("v"=hex(2):78,00,76,00,69,00,00,00,79,00)", "v", Read::String, "xvi", 0},
    {"\"v\"=hex(1):61,00,\\\n  62,00,00,00", "v", Read::String, "ab", 0},
    {R"("v"=hex(2):)", "v", Read::String, "", 0},
    {R"("v"=hex:)", "v", Read::String, "", 0},
    {R"("v"=hex:01)", "v", Read::String, nullptr, 0},
    {R"("v"=str(7):"a\0b\0")", "v", Read::String, nullptr, 0},
    {R"("v"=hex(ffff0007):03,00,00,00)", "v", Read::String, nullptr, 0},
    {R"("v"=dword:0000002a)", "v", Read::String, nullptr, 0},
    {R"("x"="y")", "v", Read::String, "", 0},
    {R"(@="default")", "", Read::String, "default", 0},
    {R"("Name"="any case")", "NAME", Read::String, "any case", 0},
    {R"("q \"n\""="quoted name")", "q \"n\"", Read::String, "quoted name", 0},
    {"\"v\"=\"first\"\n\"v\"=\"last\"", "v", Read::String, "last", 0},
    {R"("v"=dword:0000002a)", "v", Read::Integer, "", 42},
    {R"("v"=dword:ffffffff)", "v", Read::Integer, "", -1},
    {R"("v"=hex(4):2a,01,00,00)", "v", Read::Integer, "", 298},
    {R"("v"="42")", "v", Read::Integer, nullptr, 0},
    {R"("v"=hex(4):2a,00)", "v", Read::Integer, nullptr, 0},
    {R"("v"=hex(5):00,00,00,2a)", "v", Read::Integer, nullptr, 0},
    {R"("x"=dword:00000001)", "v", Read::Integer, nullptr, 0},
};

TEST_F(WineRegistryTest, ValueLinesReadAsTheirTypeSays)
{
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.lines);
        // The rows share one path, so what the previous row left in the cache is dropped before
        // the file is rewritten.
        platform::posix::forgetCachedRegistry();
        writeFile(prefixSystem(), kHeader + "\n[Test] 1797908135\n#time=1dd91bfea897932\n" + c.lines + "\n");
        Registry reg(RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKeyReadOnly("\\Test"));
        // The null test comes first because text would otherwise be handed to a string comparison
        // in the rows that expect an error.
        if (c.text == nullptr) {
            if (c.read == Read::String)
                EXPECT_THROW(reg.readString(c.name), platform::Error);
            else
                EXPECT_THROW(reg.readInteger(c.name), platform::Error);
        } else if (c.read == Read::String) {
            EXPECT_EQ(reg.readString(c.name), c.text);
        } else {
            EXPECT_EQ(reg.readInteger(c.name), c.number);
        }
    }
}

TEST_F(WineRegistryTest, ErrorOfAValueNamesKeyValueAndType)
{
    // The value is binary with two bytes in it, which a string read refuses; an empty binary value
    // would read as an empty string, as the table above shows, and raise nothing.
    writeFile(prefixSystem(), kHeader + "[Soft\\\\Ware]\n\"bin\"=hex:01,02\n");
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly("\\Soft\\Ware"));
    try {
        reg.readString("bin");
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        const std::string m = e.what();
        // The parts are looked for one at a time, so the wording around them can change without
        // breaking the test. The key must appear with its root and with single backslashes, not in
        // the doubled form of the file.
        EXPECT_NE(m.find("\"bin\""), std::string::npos) << m;
        EXPECT_NE(m.find("HKEY_LOCAL_MACHINE\\Soft\\Ware"), std::string::npos) << m;
        EXPECT_NE(m.find("REG_BINARY"), std::string::npos) << m;
    }
}

TEST_F(WineRegistryTest, KeysOfTheWholeFormat)
{
    // Each block bends one rule: CRLF line ends, a parent that exists only through its child,
    // escaped brackets in a name, escaped non-ASCII letters, a key stated twice in different case,
    // a key without values, and a link whose value runs over two lines.
    writeFile(prefixSystem(),
              kHeader +
                  "\r\n[B\\\\Two] 1797908135\r\n#time=1dd91bfea897932\r\n#class=\"x\"\r\n\"v\"=\"crlf\"\r\n"
                  "\n[b\\\\one\\\\deep] 1\n\"v\"=\"implied parent\"\n"
                  "\n[B\\\\Br\\]ack\\[et]\n\"v\"=\"escaped brackets\"\n"
                  "\n[B\\\\\\xc5ngstr\\xf6m] 1\n\"v\"=\"non-ASCII\"\n"
                  "\n[b\\\\TWO] 2\n\"w\"=\"same key again\"\n"
                  "\n[B\\\\_under] 1\n"
                  "\n[Link] 1\n#link\n\"SymbolicLinkValue\"=hex(6):5c,00,52,00,45,00,47,00,49,00,53,00,54,00,52,00,\\\n"
                  "  59,00,5c,00,4d,00,41,00,43,00,48,00,49,00,4e,00,45,00,5c,00,42,00\n");
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly("\\b"));
    // Sorted by the names in lower case, as Wine lists them: "_" before
    // the letters.
    EXPECT_EQ(reg.keyNames(), (std::vector<std::string>{"_under", "Br]ack[et", "one", "Two", "Ångström"}));
    ASSERT_TRUE(reg.openKeyReadOnly("\\B\\two"));
    // Both blocks for this key count: "v" comes from the first and "w" from the second, which
    // spells the name in capitals. The listing above shows the first spelling, "Two".
    EXPECT_EQ(reg.readString("v"), "crlf");
    EXPECT_EQ(reg.readString("w"), "same key again");
    // No header states this key; it exists because "deep" lies below it, so it opens but holds no
    // values.
    EXPECT_TRUE(reg.openKeyReadOnly("\\B\\ONE"));
    EXPECT_FALSE(reg.valueExists("v"));
    EXPECT_TRUE(reg.openKeyReadOnly("deep"));  // relative to the open key
    EXPECT_EQ(reg.readString("v"), "implied parent");
    // A trailing separator in the path is ignored, and the brackets are written plainly here since
    // the escaping belongs to the file format only.
    EXPECT_TRUE(reg.openKeyReadOnly("\\B\\br]ACK[et\\"));
    EXPECT_EQ(reg.readString("v"), "escaped brackets");
    // Case is ignored beyond ASCII too: the path swaps the case of both Å and ö compared with the
    // name in the file.
    EXPECT_TRUE(reg.openKeyReadOnly("\\b\\åNGSTRÖM"));
    EXPECT_EQ(reg.readString("v"), "non-ASCII");
    // The link sits in the middle of the path. The open must go on from the link's target, so it
    // ends at the same key as \B\one\deep and finds the same value.
    EXPECT_TRUE(reg.openKeyReadOnly("\\Link\\One\\Deep"));
    EXPECT_EQ(reg.readString("v"), "implied parent");
    EXPECT_FALSE(reg.openKeyReadOnly("\\B\\Three"));
    EXPECT_EQ(reg.readString("v"), "implied parent") << "a failed open keeps the open key";
}

TEST_F(WineRegistryTest, MissingPrefixIsAnEmptyRegistry)
{
    // Overrides the prefix directory for this test alone with one that was never created. Neither
    // opening, asking for access nor listing may throw; they answer as for a registry without
    // keys.
    testsupport::ScopedEnv gone("WINEPREFIX", (dir_ / "no-such-prefix").string());
    Registry reg(RootKey::CurrentUser);
    EXPECT_FALSE(reg.openKeyReadOnly("\\Software"));
    EXPECT_FALSE(reg.keyHasFullAccess("\\Software"));
    EXPECT_TRUE(reg.keyNames().empty());
}

TEST_F(WineRegistryTest, OwnFileOverlaysThePrefixValueByValue)
{
    writeFile(prefixSystem(), kHeader + "[Software\\\\Kanalgrus\\\\Klippvu] 1\n\"CheckMPEG\"=dword:00000001\n"
                                        "\"Previewer\"=\"/prefix/player\"\n"
                                        "[Software\\\\Kanalgrus\\\\Klippvu\\\\P1] 1\n");
    // The own file spells everything in lower case, so the merge has to match keys and values
    // without regard to case. It holds one value that the prefix also has, one key that the prefix
    // lacks and one key that both have.
    writeFile(ownSystem(), kHeader + "[software\\\\kanalgrus\\\\klippvu] 1\n\"checkmpeg\"=dword:00000000\n"
                                     "[software\\\\kanalgrus\\\\klippvu\\\\Own] 1\n"
                                     "[software\\\\kanalgrus\\\\klippvu\\\\p1] 1\n");
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly("\\Software\\Kanalgrus\\Klippvu"));
    // The own 0 hides the prefix's 1, while "Previewer", absent from the own file, still shows
    // through. Hiding is thus decided per value, not per key.
    EXPECT_EQ(reg.readInteger("CheckMPEG"), 0);
    EXPECT_EQ(reg.readString("Previewer"), "/prefix/player");
    // P1 is in both files and must be listed once, in the prefix's spelling.
    EXPECT_EQ(reg.keyNames(), (std::vector<std::string>{"Own", "P1"}));
}

TEST_F(WineRegistryTest, ChangedFileIsReadAgain)
{
    writeFile(prefixSystem(), kHeader + "[K]\n\"v\"=\"old\"\n");
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly("\\K"));
    EXPECT_EQ(reg.readString("v"), "old");
    // The new text is two characters longer, so the file differs in size as well, however coarse
    // the file system's clock is. The same Registry object with its key still open must see the
    // change.
    writeFile(prefixSystem(), kHeader + "[K]\n\"v\"=\"newer\"\n");
    EXPECT_EQ(reg.readString("v"), "newer");
}

// Inside a snapshot the files are read once: a change on disk is seen when
// the scope ends, a write of the program's own at once.
TEST_F(WineRegistryTest, SnapshotReadsTheFilesOnceAndSeesItsOwnWrites)
{
    writeFile(prefixSystem(), kHeader + "[K]\n\"v\"=\"old\"\n");
    Registry reg(RootKey::LocalMachine);
    {
        // Lasts until the end of the enclosing block, and the scope is what the test is about:
        // reads of reg inside it share one reading of the files.
        const platform::RegistrySnapshot snapshot;
        ASSERT_TRUE(reg.openKeyReadOnly("\\K"));
        EXPECT_EQ(reg.readString("v"), "old");
        writeFile(prefixSystem(), kHeader + "[K]\n\"v\"=\"newer\"\n");
        EXPECT_EQ(reg.readString("v"), "old");

        Registry writer(RootKey::LocalMachine);
        // A second object does the writing, so the check below shows that the snapshot is shared
        // between Registry objects and not kept in the one that reads.
        ASSERT_TRUE(writer.openKey("\\K", true));
        writer.writeString("w", "written");
        EXPECT_EQ(reg.readString("w"), "written");
        // Writing renews what the snapshot holds from the files, so the change made on disk before
        // the write comes into view together with the written value. Code inside a snapshot cannot
        // count on old values lasting past a write of its own.
        EXPECT_EQ(reg.readString("v"), "newer");
    }
    writeFile(prefixSystem(), kHeader + "[K]\n\"v\"=\"newest\"\n");
    EXPECT_EQ(reg.readString("v"), "newest");
}

TEST_F(WineRegistryTest, WriteKeepsEveryOtherByteOfTheOwnFile)
{
    // Collects what a careless rewrite would lose: a comment, an unknown # line, types with odd
    // numbers, a value over two lines, an escape that could be written differently, and a last
    // line without a newline.
    const std::string before = kHeader +
                               ";; a comment of our own\n"
                               "\n[Other\\\\Key] 1797908135\n#time=1dd91bfea897932\n#unknown=thing\n"
                               "\"Bin\"=hex(ffff1003):00,00,00,00,00,00,00,00,00,04,00,00,00,03,00,00,00,00,00,00,\\\n"
                               "  01,02\n"
                               "\"Text\"=\"\\x00e5 is kept as written\"\n"
                               "\n[Software\\\\Kanalgrus\\\\Klippvu] 1797908135\n"
                               "\"CheckMPEG\"=dword:00000001\n"
                               "\"Unknown\"=str(12345):\"left alone\"\n"
                               "\n[Last] 1\n\"z\"=\"no newline at the end\"";
    writeFile(ownSystem(), before);
    const std::string prefixBefore = kHeader + "[Software\\\\Kanalgrus\\\\Klippvu] 1\n\"Previewer\"=\"p\"\n";
    writeFile(prefixSystem(), prefixBefore);

    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKey("\\Software\\Kanalgrus\\Klippvu", true));
    // The own file has this value under another spelling. The line is replaced where it stands and
    // takes the spelling of the write, so "CheckMPEG" becomes "checkmpeg".
    reg.writeInteger("checkmpeg", 0);
    // Only the prefix has this value, so the own file gains a line. It goes after the last value
    // of the key, before the blank line that precedes the next header.
    reg.writeString("Previewer", "/usr/bin/spelare");
    ASSERT_TRUE(reg.openKey("\\Last", false));
    // The file ends here without a newline, so one must be put in before the new value; otherwise
    // the two would run together on a single line.
    reg.writeString("y", "");
    ASSERT_TRUE(reg.openKey("\\New\\Key", true));
    reg.writeInteger("n", -2);

    // Built from the original text with three edits, so a byte changed anywhere else makes the
    // comparison fail.
    std::string expected = before;
    // Returns nothing, as ASSERT_NE requires of the function it is used in. A failed search leaves
    // just this lambda, and the comparison of the whole text then fails too.
    const auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("\"CheckMPEG\"=dword:00000001\n", "\"checkmpeg\"=dword:00000000\n");
    replace("\"left alone\"\n", "\"left alone\"\n\"Previewer\"=\"/usr/bin/spelare\"\n");
    replace("\"no newline at the end\"", "\"no newline at the end\"\n\"y\"=\"\"\n");
    const std::string after = readFile(ownSystem());
    // The new key is appended at the end of the file, so everything before it can be compared
    // exactly; its header and #time line carry the time of writing and are checked in parts
    // instead.
    ASSERT_EQ(after.substr(0, expected.size()), expected);
    const std::string added = after.substr(expected.size());
    EXPECT_EQ(added.find("\n[New\\\\Key] "), 0u) << added;
    EXPECT_NE(added.find("\n#time="), std::string::npos) << added;
    // The ending compared is 19 characters long: 3 for the quoted name, 1 for the equals sign, 6
    // for "dword:", 8 digits and the newline. The value -2 is written as its 32-bit pattern,
    // fffffffe.
    EXPECT_EQ(added.substr(added.size() - 19), "\"n\"=dword:fffffffe\n") << added;
    EXPECT_EQ(readFile(prefixSystem()), prefixBefore);

    // Without this the reads below could be answered from memory and would not show that the file
    // itself can be parsed again.
    platform::posix::forgetCachedRegistry();
    Registry again(RootKey::LocalMachine);
    ASSERT_TRUE(again.openKeyReadOnly("\\Software\\Kanalgrus\\Klippvu"));
    EXPECT_EQ(again.readInteger("CheckMPEG"), 0);
    EXPECT_EQ(again.readString("Previewer"), "/usr/bin/spelare");
    ASSERT_TRUE(again.openKeyReadOnly("\\New\\Key"));
    EXPECT_EQ(again.readInteger("n"), -2);
}

TEST_F(WineRegistryTest, WrittenStringsReadBackAsTheyWere)
{
    // Two literals are split in the source because a C++ \x escape swallows the hex digits that
    // follow it. The same danger exists in the file: å followed by "1f" must be written with all
    // four digits, as \x00e5 and then 1f, since \xe51f would read back as one other character.
    // Another entry contains a backslash and "x00e5" as plain text, so the backslash itself has to
    // be escaped.
    const std::string texts[] = {
        "", "plain", "C:\\Program Files\\x.exe", "\"quoted\" [and] @", "åäö ÅÄÖ é",
        "tab\tnewline\nbell\a\x01" "0 \x7f", "\xF0\x9F\x98\x80 emoji", "\xe5 not UTF-8 \xff\xfe", "ab\\x00e5cd",
        "\xC3\xA5" "1f",
    };
    const auto name = [](std::size_t i) {
        std::string n(1, 's');
        n += std::to_string(i);
        return n;
    };
    Registry reg(RootKey::CurrentUser);
    ASSERT_TRUE(reg.openKey("\\Software\\Test", true));
    for (std::size_t i = 0; i < std::size(texts); ++i)
        reg.writeString(name(i), texts[i]);
    // Makes the second object read the strings back from the file and not from the cache.
    platform::posix::forgetCachedRegistry();
    Registry back(RootKey::CurrentUser);
    ASSERT_TRUE(back.openKeyReadOnly("\\Software\\Test"));
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(back.readString(name(i)), texts[i]) << i;
    const std::string file = readFile(dir_ / "config" / "klippvy" / "user.reg");
    // Looks for the byte C3, which begins the UTF-8 form of each Swedish letter in the texts;
    // finding none shows that they were written as escapes.
    EXPECT_EQ(file.find("\xC3"), std::string::npos) << "non-ASCII is written as \\x escapes";
}

TEST_F(WineRegistryTest, WritesGoOnlyToTheOwnFile)
{
    const std::string prefixBefore = kHeader + "[Software\\\\Maker] 1\n\"v\"=\"prefix\"\n";
    writeFile(prefixSystem(), prefixBefore);
    Registry reg(RootKey::LocalMachine);
    // Without leave to create, opening a key found in neither file fails and must leave no trace
    // on disk.
    EXPECT_FALSE(reg.openKey("\\Software\\Absent", false));
    EXPECT_FALSE(fs::exists(ownSystem()));
    // The failed open above left no key open, so there is nothing to write to, and the write must
    // throw instead of picking a key by itself.
    EXPECT_THROW(reg.writeString("v", "x"), platform::Error);
    ASSERT_TRUE(reg.openKeyReadOnly("\\Software\\Maker"));
    EXPECT_THROW(reg.writeString("v", "x"), platform::Error) << "opened read-only";
    // The key exists in the prefix alone, yet it can be opened for writing: the own file gets its
    // copy of the key when the first value is written, not before.
    ASSERT_TRUE(reg.openKey("\\Software\\Maker", false));
    EXPECT_FALSE(fs::exists(ownSystem())) << "opening an existing key writes nothing";
    reg.writeString("v", "own");
    EXPECT_EQ(reg.readString("v"), "own");
    EXPECT_EQ(readFile(prefixSystem()), prefixBefore);
}

// An own file that cannot be a registry file is moved aside, never deleted,
// and said once; the registry then goes on without it and can be written.
TEST_F(WineRegistryTest, BrokenOwnFileIsMovedAsideReportedOnceAndReplaced)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string reason;   // in the notice
    };
    // Returns a function that writes the text when its turn comes. The text is captured by value
    // because the argument is often a temporary that is gone by the time make is called.
    const auto text = [&](const std::string& t) { return [this, t] { writeFile(ownSystem(), t); }; };
    const Case cases[] = {
        {"no header", text("REGEDIT4\n[K]\n"), "rad 1:"},
        {"a broken key header", text(kHeader + "[K\n"), "rad 5:"},
        {"a value before any key", text(kHeader + "\"v\"=\"before any key\"\n"), "rad 5:"},
        {"an unknown type", text(kHeader + "[K] 1\n\"v\"=wrong:1\n"), "rad 6:"},
        {"an unterminated quote", text(kHeader + "[K] 1\n\"v\"=\"unterminated\n"), "rad 6:"},
        {"text after a string", text(kHeader + "[K] 1\n\"v\"=\"x\" junk\n"), "rad 6:"},
        {"a bad hex byte", text(kHeader + "[K] 1\n\"v\"=hex:01,zz\n"), "rad 6:"},
        {"a long dword", text(kHeader + "[K] 1\n\"v\"=dword:123456789\n"), "rad 6:"},
        {"a value cut off", text(kHeader + "[K] 1\n\"v\"=hex:01,\\\n  02,\\\n"), "rad 7:"},
        {"a stray line", text(kHeader + "[K] 1\nstray text\n"), "rad 6:"},
        {"text after a key name", text(kHeader + "[K] junk\n"), "rad 5:"},
        {"a directory", [this] { fs::create_directories(ownSystem() / "inside"); }, "det är en mapp"},
        {"larger than 16 MB",
         [this] {
             writeFile(ownSystem(), kHeader + "[K]\n");
             // One megabyte above the limit. Growing the file after writing a valid start means
             // that the size, not the first lines, is what must be reported.
             fs::resize_file(ownSystem(), 17u << 20);
         },
         "filen är större än 16 MB"},
    };
    const fs::path own = ownSystem().parent_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the file set aside by the previous case; the count of exactly one below
        // would otherwise be wrong from the second case on.
        fs::remove_all(own);
        fs::create_directories(own);
        platform::posix::forgetCachedRegistry();
        c.make();
        const bool directory = fs::is_directory(ownSystem());
        // A directory has no text to compare, so for that case the check is that what lay inside
        // it came along in the move.
        const std::string before = directory ? std::string() : readFile(ownSystem());
        std::vector<std::string> notices;
        // The handler refers to a vector local to this turn of the loop, so it has to be taken off
        // again before the turn ends.
        platform::setRegistryNoticeHandler([&](const std::string& t) { notices.push_back(t); });

        Registry reg(RootKey::LocalMachine);
        EXPECT_FALSE(reg.openKeyReadOnly("\\K"));
        // Asked twice on purpose: a second notice for the same file would make the count below
        // fail.
        EXPECT_FALSE(reg.openKeyReadOnly("\\K"));
        // With the broken file out of the way a new one can be started under the original name,
        // and the write after it must succeed.
        ASSERT_TRUE(reg.openKey("\\K", true));
        reg.writeString("v", "new");
        platform::setRegistryNoticeHandler({});

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(own))
            if (entry.path().filename().string().rfind("system.reg.broken-", 0) == 0)
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        if (directory)
            EXPECT_TRUE(fs::exists(aside[0] / "inside"));
        else
            EXPECT_EQ(readFile(aside[0]), before);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(ownSystem().string()), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find(c.reason), std::string::npos) << notices[0];
        // The notice has to say where the old file went, since that is how the user can find it
        // again.
        EXPECT_NE(notices[0].find(aside[0].string()), std::string::npos) << notices[0];

        platform::posix::forgetCachedRegistry();
        Registry back(RootKey::LocalMachine);
        ASSERT_TRUE(back.openKeyReadOnly("\\K"));
        EXPECT_EQ(back.readString("v"), "new");
    }
}

TEST_F(WineRegistryTest, FileBrokenAfterOpeningIsNotOverwritten)
{
    Registry reg(RootKey::LocalMachine);
    // Creating the key already writes the own file, which is why it can be read and added to on
    // the next line.
    ASSERT_TRUE(reg.openKey("\\Software\\Kanalgrus\\Klippvu", true));
    const std::string broken = readFile(ownSystem()) + "\"v\"=hex:0g\n";
    writeFile(ownSystem(), broken);
    // A write reads the file on disk afresh and meets the broken line. Here it must throw and
    // leave the file alone, unlike the case above where the fault is found when a key is opened
    // and the file is moved aside.
    EXPECT_THROW(reg.writeString("Previewer", "x"), platform::Error);
    EXPECT_EQ(readFile(ownSystem()), broken);
}

// The Wine installation's files are read as Wine reads them: a line that
// fits no form is passed over with a warning, and the rest is read.
TEST_F(WineRegistryTest, BrokenLinesOfThePrefixArePassedOver)
{
    struct Case {
        std::string lines;   // between the key [A] (value "a") and the key [Z] (value "z")
        // Empty when the value must be missing. Whether the key itself exists is then left open,
        // as a broken value line still leaves its key in place.
        std::optional<std::string> k; // the value "v" of [K] afterwards
        int line;            // the line named in the warning
    };
    const Case cases[] = {
        {"[K\n\"v\"=\"in a broken key\"\n", std::nullopt, 7},
        {"[K] 1\n\"v\"=wrong:1\n", std::nullopt, 8},
        {"[K] 1\n\"v\"=\"unterminated\n\"w\"=\"next\"\n", std::nullopt, 8},
        {"[K] 1\n\"v\"=hex:01,zz\n", std::nullopt, 8},
        {"[K] 1\nstray text\n\"v\"=\"after it\"\n", "after it", 8},
        {"[K] 1\n\"v\"=hex:01,\\\n  zz\n", std::nullopt, 9},
        {"[K] junk\n\"v\"=\"kept\"\n", "kept", 0},   // Wine reads past text after the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        platform::posix::forgetCachedRegistry();
        writeFile(prefixSystem(), kHeader + "[A]\n\"a\"=\"a\"\n" + c.lines + "[Z]\n\"z\"=\"z\"\n");
        // Constructed before stderr is captured, so the test also requires that the file is read,
        // and the warning given, at the first open and not in the constructor.
        Registry reg(RootKey::LocalMachine);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(reg.openKeyReadOnly("\\A"));
        EXPECT_EQ(reg.readString("a"), "a");
        ASSERT_TRUE(reg.openKeyReadOnly("\\Z"));
        EXPECT_EQ(reg.readString("z"), "z");
        // Keys on both sides of the broken lines have been read by now; this looks at what became
        // of the one in the middle.
        const bool k = reg.openKeyReadOnly("\\K");
        if (c.k)
            EXPECT_TRUE(k && reg.readString("v") == *c.k);
        else
            EXPECT_TRUE(!k || !reg.valueExists("v"));
        const std::string warning = ::testing::internal::GetCapturedStderr();
        if (c.line == 0) {
            EXPECT_EQ(warning, "");
        } else {
            // Given once, however often the file is read, with the name of
            // the program that reads it.
            EXPECT_EQ(warning.find(std::string(program_invocation_short_name) + ": Registerfilen \"" + prefixSystem().string() + "\" kan inte tolkas: rad " +
                                   std::to_string(c.line) + ":"),
                      0u)
                << warning;
            // A single newline means a single warning, although several opens and reads have gone
            // through the file by then.
            EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
        }
    }
}

// A prefix file that is no registry or cannot be read holds no keys.
TEST_F(WineRegistryTest, UnreadablePrefixFileHoldsNoKeys)
{
    // Shared by the three kinds of unreadable file. The key must be absent and without access, and
    // a warning must name the file; nothing may be thrown, unlike for an own file that cannot be
    // read.
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        platform::posix::forgetCachedRegistry();
        Registry reg(RootKey::CurrentUser);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(reg.openKeyReadOnly("\\K"));
        EXPECT_FALSE(reg.keyHasFullAccess("\\K"));
        const std::string warning = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(warning.find(prefixUser().string()), std::string::npos) << warning;
        EXPECT_NE(warning.find("hoppas över"), std::string::npos) << warning;
    };
    writeFile(prefixUser(), "REGEDIT4\n[K]\n\"v\"=\"x\"\n");
    check("no header");
    fs::remove(prefixUser());
    fs::create_directory(prefixUser());
    check("a directory");
    // A directory stands at this path, so it has to go before a file can be written there.
    fs::remove(prefixUser());
    // Valid text at the start, so only the size checked next can be the reason for refusing the
    // file.
    writeFile(prefixUser(), kHeader + "[K]\n\"v\"=\"x\"\n");
    fs::resize_file(prefixUser(), 65u << 20);   // sparse: parsed it would take gigabytes
    check("larger than 64 MB");

}

// An own file that cannot be read at all (as against one that is there and
// broken) is reported with its reason, in Swedish, and is left as it is.
TEST_F(WineRegistryTest, OwnFileThatCannotBeReadIsReportedAndKept)
{
    fs::create_directories(ownSystem().parent_path());
    const fs::path other = ownSystem().parent_path() / "other.reg";
    // What a write would change: the link's target, or the file's size.
    const auto state = [&] {
        return fs::is_symlink(ownSystem()) ? fs::read_symlink(ownSystem()).string()
                                           : std::to_string(fs::file_size(ownSystem()));
    };
    const struct {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"a symbolic link loop",
         [&] {
             fs::create_symlink(other, ownSystem());
             // The second link points back at the first, so following either one never arrives at
             // a file.
             fs::create_symlink(ownSystem(), other);
         },
         "för många symboliska länkar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a symbolic link removes the link and not its target, so both ends can be
        // cleared in turn.
        fs::remove(ownSystem());
        fs::remove(other);
        c.make();
        const std::string before = state();
        platform::posix::forgetCachedRegistry();
        Registry reg(RootKey::LocalMachine);
        try {
            reg.openKeyReadOnly("\\K");
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Kan inte läsa registerfilen \"" + ownSystem().string() + "\": " + c.reason);
        }
        // Opening with leave to create must not replace what could not be read. It reports
        // failure, and the state is compared once more to show that nothing was touched.
        EXPECT_FALSE(reg.openKey("\\K", true));
        EXPECT_EQ(state(), before);
    }
}

namespace {

// Root may write any file, so for root the test tree is handed to the user
// "nobody" and the checks run in a child that has become that user. The
// results come back as one character each.
std::optional<std::string> asOrdinaryUser(const fs::path& tree, const std::function<std::string()>& checks)
{
    if (::geteuid() != 0)
        return checks();
    const uid_t nobody = 65534;
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        if (::chown(entry.path().c_str(), nobody, nobody) != 0)
            return std::nullopt;
    // The iterator above visits what lies inside the tree but not the tree itself, which needs its
    // own change of owner.
    if (::chown(tree.c_str(), nobody, nobody) != 0)
        return std::nullopt;
    int out[2];
    if (::pipe(out) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        // The group has to go first: once the user is no longer root, changing the group is not
        // permitted.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        if (::access(tree.c_str(), R_OK | W_OK | X_OK) != 0)
            ::_exit(3);   // a directory above the tree is closed to that user
        // The fork copied the parent's memory, so what was cached there as root is dropped before
        // the checks run.
        platform::posix::forgetCachedRegistry();
        const std::string results = checks();
        // Counts as success only if the whole text went out; a short write turns into exit status
        // 1. The child leaves by _exit so that it runs none of the parent's exit handlers and does
        // not flush output buffered before the fork a second time.
        const bool written = ::write(out[1], results.data(), results.size()) == static_cast<ssize_t>(results.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(out[1]);
    std::string results;
    char buffer[64];
    // Ends when the last write end of the pipe is closed, which is why the parent closes its own
    // copy first; with that still open the loop would wait forever. Reading comes before waitpid
    // so that the child cannot get stuck on a full pipe.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        results.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Covers the child's own exit codes as well as death by a signal. In each case what was read
    // is not to be relied on.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return results;
}

} // namespace

TEST_F(WineRegistryTest, FullAccessFollowsTheFileThatHoldsTheKey)
{
    writeFile(prefixSystem(), kHeader + "[Shared\\\\Key]\n");
    fs::create_directories(dir_ / "config");
    const fs::path prefix = prefixSystem();
    const fs::path own = ownSystem();
    const auto results = asOrdinaryUser(dir_, [&] {
        std::string r;
        // Appends one digit per check, so the position in the string tells which check it was, and
        // the order of the calls must match the expected string below.
        const auto put = [&](bool b) { r += b ? '1' : '0'; };
        Registry reg(RootKey::LocalMachine);
        put(reg.keyHasFullAccess("\\Shared\\Key"));
        // Leaves the owner read permission only. This has an effect because the checks do not run
        // as root, which could write regardless.
        fs::permissions(prefix, fs::perms::owner_read);
        put(reg.keyHasFullAccess("\\Shared\\Key"));
        put(reg.keyHasFullAccess("\\Shared\\Absent"));
        put(reg.openKey("\\Own\\Key", true));
        // The prefix is still read-only here, yet access is granted, because this key lives in the
        // own file and it is that file's permission that counts.
        put(reg.keyHasFullAccess("\\Own\\Key"));
        fs::permissions(own, fs::perms::owner_read);
        put(reg.keyHasFullAccess("\\Own\\Key"));
        put(reg.openKey("\\Own\\Key", false));
        return r;
    });
    if (!results)
        GTEST_SKIP() << "cannot become an ordinary user here";
    // writable prefix, read-only prefix, absent key, own key made, writable
    // own file, read-only own file, opening it for writing
    EXPECT_EQ(*results, "1001100");
}

TEST_F(WineRegistryTest, RealPrefixWithImportedCodecs)
{
    const fs::path real = fs::path(KLIPPVY_WINE_DATA) / "win32-prefix";
    for (const char* name : {"system.reg", "user.reg"}) {
        fs::copy_file(real / name, dir_ / "prefix" / name);
        // The copy takes over the permissions of its source, which may be read-only; the full
        // access asked for below needs a file that can be written.
        fs::permissions(dir_ / "prefix" / name, fs::perms::owner_read | fs::perms::owner_write);
    }
    const std::string icm = "\\System\\CurrentControlSet\\Control\\MediaResources\\icm\\";
    Registry machine(RootKey::LocalMachine);
    ASSERT_TRUE(machine.keyHasFullAccess(icm));
    ASSERT_TRUE(machine.openKeyReadOnly(icm));
    // Sorted without regard to case, so VIDC.IV50 stands between vidc.HFYU and vidc.MRLE and keeps
    // its own spelling.
    EXPECT_EQ(machine.keyNames(), (std::vector<std::string>{"msvideo", "vidc.cvid", "vidc.HFYU", "VIDC.IV50",
                                                            "vidc.MRLE", "vidc.XVID"}));
    ASSERT_TRUE(machine.openKeyReadOnly(icm + "vidc.XVID"));
    EXPECT_EQ(machine.readString("Driver"), "xvidvfw.dll");
    EXPECT_EQ(machine.readString("FriendlyName"), "Xvid MPEG-4 Codec");
    // Opened in lower case although the key is listed as VIDC.IV50.
    ASSERT_TRUE(machine.openKeyReadOnly(icm + "vidc.iv50"));
    EXPECT_EQ(machine.readString("Description"), "Indeo® video 5.10");
    EXPECT_EQ(machine.readString("FriendlyName"), "");
    ASSERT_TRUE(machine.openKeyReadOnly(
        "\\Software\\Microsoft\\Windows\\CurrentVersion\\Time Zones\\W. Europe Standard Time"));
    EXPECT_EQ(machine.readString("Std"), "W. Europe Standard Time");

    Registry user(RootKey::CurrentUser);
    const std::string devenum =
        "\\Software\\Microsoft\\ActiveMovie\\devenum\\{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\";
    ASSERT_TRUE(user.openKeyReadOnly(devenum + "MRLE"));
    // An empty string is what readString gives both for an empty value and for a missing one, so
    // valueExists is needed to tell them apart. This key has the value and it is empty; iv50 below
    // lacks it.
    EXPECT_TRUE(user.valueExists("FriendlyName"));
    EXPECT_EQ(user.readString("FriendlyName"), "");
    ASSERT_TRUE(user.openKeyReadOnly(devenum + "iv50"));
    EXPECT_FALSE(user.valueExists("FriendlyName"));
}

// Limited to the keys a program reads, the installation's file keeps those
// and the links that lead to them, read in pieces; lines cut between
// pieces, values over several lines and keys reached through a link read as
// they would unlimited.
TEST_F(WineRegistryTest, LimitedToSubtreesTheFileKeepsThemAndTheLinksToThem)
{
    // The link's target comes first in the file and the link itself last. When the limited read
    // meets ControlSet001, nothing has yet told it that CurrentControlSet leads there, and still
    // it has to end up with both.
    std::string text = kHeader + "\n[System\\\\ControlSet001\\\\Control\\\\Media\\\\icm\\\\vidc.XVID] 1\n"
                                 "\"Driver\"=\"xvidvfw.dll\"\n";
    // Several pieces of filler, so that piece boundaries fall among them.
    for (int i = 0; text.size() < (9u << 20); ++i)
        text += "[Software\\\\Filler\\\\Key" + std::to_string(i) + "] 1\n\"v\"=hex:00,01,02,\\\n  03,04\n";
    text += "[System\\\\CurrentControlSet] 1\n#link\n\"SymbolicLinkValue\"=hex(6):5c,00,52,00,45,00,47,00,49,00,53,00,"
            "54,00,52,00,59,00,5c,00,4d,00,61,00,63,00,68,00,69,00,6e,00,65,00,5c,00,\\\n"
            "  53,00,79,00,73,00,74,00,65,00,6d,00,5c,00,43,00,6f,00,6e,00,74,00,72,00,6f,00,6c,00,53,00,\\\n"
            "  65,00,74,00,30,00,30,00,31,00\n"
            "[Software\\\\Kanalgrus\\\\Klippvu\\\\Sub] 1\n\"s\"=\"sub\"\n";
    writeFile(prefixSystem(), text);

    // The same expectations hold for both ways of reading, apart from the filler keys, which must
    // be gone when the read is limited.
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "whole");
        platform::posix::forgetCachedRegistry();
        if (limited)
            platform::limitRegistryToSubtrees(RootKey::LocalMachine, {"\\System\\CurrentControlSet\\Control\\Media\\icm\\",
                                                                      "\\software\\KANALGRUS\\Klippvu"});
        Registry reg(RootKey::LocalMachine);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(reg.openKeyReadOnly("\\System\\CurrentControlSet\\Control\\Media\\icm"));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no line was cut between pieces";
        EXPECT_EQ(reg.keyNames(), std::vector<std::string>{"vidc.XVID"});
        ASSERT_TRUE(reg.openKeyReadOnly("\\System\\CurrentControlSet\\Control\\Media\\icm\\vidc.xvid"));
        EXPECT_EQ(reg.readString("Driver"), "xvidvfw.dll");
        ASSERT_TRUE(reg.openKeyReadOnly("\\Software\\Kanalgrus\\Klippvu\\Sub"));
        EXPECT_EQ(reg.readString("s"), "sub");
        // Equal to !limited: found by the whole reading, absent from the limited one.
        EXPECT_EQ(reg.openKeyReadOnly("\\Software\\Filler\\Key7"), !limited);
        EXPECT_EQ(reg.openKeyReadOnly("\\Software\\Filler"), !limited);
        // Opens in both readings, because it lies above a subtree that is kept and the path down
        // to it must exist.
        EXPECT_TRUE(reg.openKeyReadOnly("\\Software"));
    }
}

// A hex value continued onto a line that begins with "[" takes that line
// as bytes (here broken ones), as Wine does: the line is no key, in a key
// the limited read passes over, and at a place where a piece could be cut.
TEST_F(WineRegistryTest, ValueContinuedOntoABracketLineMakesNoKey)
{
    std::string text = kHeader;
    // Each filler key has twenty values that are continued onto a line looking like a header
    // within the wanted subtree. A reader that judged lines by their first character alone would
    // make a key Fake out of them.
    for (int i = 0; text.size() < (9u << 20); ++i) {
        text += "[Software\\\\Filler\\\\Key" + std::to_string(i) + "] 1\n";
        for (int k = 0; k < 20; ++k)
            text += "\"v" + std::to_string(k) + "\"=hex:00,\\\n[Software\\\\Kanalgrus\\\\Klippvu\\\\Fake] 1\n";
    }
    text += "[Software\\\\Kanalgrus\\\\Klippvu\\\\Sub] 1\n\"s\"=\"sub\"\n";
    writeFile(prefixSystem(), text);
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "whole");
        platform::posix::forgetCachedRegistry();
        if (limited)
            platform::limitRegistryToSubtrees(RootKey::LocalMachine, {"\\Software\\Kanalgrus\\Klippvu"});
        Registry reg(RootKey::LocalMachine);
        ::testing::internal::CaptureStderr();
        const bool opened = reg.openKeyReadOnly("\\Software\\Kanalgrus\\Klippvu");
        const std::string told = ::testing::internal::GetCapturedStderr(); // the broken bytes are told of
        ASSERT_TRUE(opened) << told;
        // Sub is the one real header in the subtree. Fake in this list would mean that a
        // continuation line had been taken for a key.
        EXPECT_EQ(reg.keyNames(), std::vector<std::string>{"Sub"});
    }

    // Where the reader may cut the text into pieces.
    const struct {
        std::string_view text;
        // The offset at which the last header line starts, or npos when there is no place to cut.
        // In the fifth row, 4 characters for [a], 13 for the value line and 3 for the line that
        // continues it make 20, where [c begins; the [b before it is no header because the line
        // above ends in a backslash. Blanks and a carriage return after the backslash do not
        // change that.
        std::size_t end;
    } cases[] = {
        {"a\n[b", 2},
        {"\n[b", 1},
        {"\"v\"=hex:00,\\\n[b", std::string_view::npos},
        {"\"v\"=hex:00,\\ \r\n[b", std::string_view::npos},
        {"[a]\n\"v\"=hex:00,\\\n[b\n[c", 20},
        {"no key line", std::string_view::npos},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::posix::RegistryFile::lastPieceEnd(c.text), c.end) << c.text;
}

// The limited read judges most key names on their raw text and passes over
// the lines of the keys it does not keep. Whatever the form of a name or a
// block, it keeps what the whole reading has at or under the subtree, with
// the same values, and reports the same broken headers at the same lines.
TEST(WineRegistryLimitedRead, KeepsWhatTheWholeReadingHasUnderTheSubtree)
{
    using platform::posix::RegistryFile;
    const std::string link = "#link\n\"SymbolicLinkValue\"=hex(6):5c,00,41,00\n";
    const struct {
        const char* what;
        std::string body;
        // Paths that must carry a header of their own in the result, not merely exist as the
        // parent of something else.
        std::vector<std::string> kept;   // stated keys the limited read must have
        // The limited read does not look for faults in lines it passes over, so it counts fewer of
        // them than the whole reading. This is the difference, added back in the comparison at the
        // end.
        std::size_t passedOverFaults = 0; // broken lines within keys it does not keep
    } cases[] = {
        {"plain and in other case", "[Software\\\\Kanalgrus\\\\Klippvu\\\\A] 1\n\"v\"=\"x\"\n"
                                    "[SOFTWARE\\\\KANALGRUS\\\\KLIPPVU\\\\B] 1\n@=dword:00000001\n", {"Software\\Kanalgrus\\Klippvu\\A", "Software\\Kanalgrus\\Klippvu\\B"}},
        {"escapes that make a separator or a letter",
         "[Software\\\\Kanalgrus\\x5cKlippvu\\\\C] 1\n\"v\"=\"c\"\n[Software\\\\Kanalgrus\\\\\\x4blippvu\\\\D] 1\n\"v\"=\"d\"\n",
         {"Software\\Kanalgrus\\Klippvu\\C", "Software\\Kanalgrus\\Klippvu\\D"}},
        {"empty components", "[\\\\Software\\\\\\\\Kanalgrus\\\\Klippvu\\\\E\\\\] 1\n\"v\"=\"e\"\n",
         {"Software\\Kanalgrus\\Klippvu\\E"}},
        {"a longer name, an ancestor, a name beyond ASCII",
         "[Software\\\\Kanalgrus\\\\Klippvux] 1\n\"v\"=\"no\"\n[Software\\\\Kanalgrus] 1\n\"w\"=\"no\"\n"
         "[Softw\xC3\xA4re\\\\Kanalgrus] 1\n[Software\\\\Kanalgrus\\\\Klippvu\\\\\xC3\x85] 1\n\"v\"=\"\xC3\xA5\"\n",
         {"Software\\Kanalgrus\\Klippvu\\\xC3\x85"}},
        {"broken headers among passed-over keys",
         "[Software\\\\Other] 1\n\"v\"=\"x\"\n[Software\\\\Escaped\\] 1\n[Software\\\\Broken 1\n\"v\"=\"lost\"\n[Software\\\\Kanalgrus\\\\Klippvu\\\\F\n"
         "[Software\\\\Kanalgrus\\\\Klippvu\\\\G] 1\n\"v\"=\"g\"\n", {"Software\\Kanalgrus\\Klippvu\\G"}},
        {"blanks before a header, a link within a block",
         "[Software\\\\Other] 1\n\"a\"=\"b\"\n" + link + "\n   [Software\\\\Kanalgrus\\\\Klippvu\\\\H] 1\n\"v\"=\"h\"\n",
         {"Software\\Other", "Software\\Kanalgrus\\Klippvu\\H"}},
        {"lines ending in a backslash before a header",
         "[Software\\\\Other] 1\n\"s\"=\"abc\" \\\n[Software\\\\Kanalgrus\\\\Klippvu\\\\I] 1\n\"v\"=\"i\"\n"
         "[Software\\\\Other2] 1\n\"h\"=hex:01,\\\n  02,\\\n[Software\\\\Kanalgrus\\\\Klippvu\\\\Fake] 1\n"
         "[Software\\\\Kanalgrus\\\\Klippvu\\\\J] 1\n", {"Software\\Kanalgrus\\Klippvu\\I", "Software\\Kanalgrus\\Klippvu\\J"}, 2},
    };
    const std::string subtree = "\\Software\\Kanalgrus\\Klippvu";
    // Brought into the same form as the paths it is compared with below: normalised separators and
    // folded case.
    const std::string folded = platform::posix::foldRegistryName(platform::posix::normalizeRegistryPath(subtree));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Filler that the read passes over, then the case, in two pieces.
        std::string filler;
        for (int i = 0; i < 200; ++i)
            filler += "[Software\\\\Classes\\\\Key" + std::to_string(i) + "] 1\n#time=1\n\"v\"=\"x\"\n\n";
        const std::string text = kHeader + filler + c.body;
        const RegistryFile whole = RegistryFile::parse(text, "x.reg", RegistryFile::Parsing::Tolerant);
        // Cut exactly where the case begins, so its first line is also the first of a new piece.
        const std::vector<std::string> pieces{kHeader + filler, c.body};
        std::size_t next = 0;
        // Hands out one piece per call and returns false when none is left, or when a piece is
        // empty, which ends the reading.
        const RegistryFile limited = RegistryFile::parseSubtrees(
            [&](std::string& piece) { return next < pieces.size() && !(piece = pieces[next++]).empty(); }, "x.reg",
            {subtree});

        for (const std::string& path : c.kept) {
            // Negative when the path is not found, so the check has to come before the result is
            // used as an index.
            const std::int32_t k = limited.find(path);
            ASSERT_GE(k, 0) << path;
            EXPECT_TRUE(limited.key(k).stated) << path;
        }
        // Every stated key of the whole reading under the subtree, with its
        // values; none beyond it but links.
        std::vector<std::pair<std::int32_t, std::string>> todo{{0, ""}};
        while (!todo.empty()) {
            // Copied out and not referred to, since the next line removes the element.
            const auto [k, path] = todo.back();
            todo.pop_back();
            const auto& key = whole.key(k);
            const std::string name = platform::posix::foldRegistryName(path);
            // The separator is part of the comparison, so that Klippvux, which merely begins with
            // the same letters, does not count as lying under Klippvu.
            const bool under = name == folded || name.starts_with(folded + "\\");
            const std::int32_t mine = limited.find(path);
            if (key.stated && under) {
                ASSERT_GE(mine, 0) << path;
                ASSERT_EQ(limited.key(mine).values.size(), key.values.size()) << path;
                for (std::size_t v = 0; v < key.values.size(); ++v)
                    EXPECT_EQ(limited.key(mine).values[v].data, key.values[v].data) << path;
            } else if (k != 0 && mine >= 0 && limited.key(mine).stated) {
                // Reached for keys that the limited read holds with a header of their own although
                // they are not stated under the subtree in the whole reading; being a link is the
                // one accepted reason.
                EXPECT_TRUE(under || key.link) << path << " is kept";
            }
            for (const std::int32_t child : key.children)
                todo.push_back({child, path.empty() ? whole.key(child).name : path + "\\" + whole.key(child).name});
        }
        EXPECT_EQ(limited.skippedLines() + c.passedOverFaults, whole.skippedLines());
        // Where faults were passed over, the two readings have not seen the same ones, so their
        // reports are compared only in the remaining cases.
        if (c.passedOverFaults == 0) {
            EXPECT_EQ(limited.problem(), whole.problem());
        }
    }
}

// The registry and the system directory find the prefix and the settings
// the same way: trailing separators dropped, HOME and then ~/.config.
TEST(WinePrefixLookup, OneLookupForPrefixHomeAndSettings)
{
    const struct {
        const char* prefix;
        const char* home;
        const char* config;
        const char* systemReg;
        const char* ownReg;
    } cases[] = {
        {"/p/wine/", "/h", "/c//", "/p/wine/system.reg", "/c/klippvy/system.reg"},
        {"", "/h/", "", "/h/.wine/system.reg", "/h/.config/klippvy/system.reg"},
        {"", "/h", "relative", "/h/.wine/system.reg", "/h/.config/klippvy/system.reg"},
        {"", "/", "", "/.wine/system.reg", "/.config/klippvy/system.reg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " " + c.home + " " + c.config);
        testsupport::ScopedEnv prefix("WINEPREFIX", c.prefix);
        testsupport::ScopedEnv home("HOME", c.home);
        testsupport::ScopedEnv config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(platform::posix::prefixRegistryFile(RootKey::LocalMachine), c.systemReg);
        EXPECT_EQ(platform::posix::ownRegistryFile(RootKey::LocalMachine), c.ownReg);
    }
}

TEST_F(WineRegistryTest, TwoWritersAtOnceLeaveBothValues)
{
    constexpr int kWrites = 25;
    // A key that neither writer touches, to show that their rewriting of the file carries it
    // along.
    writeFile(ownSystem(), kHeader + "[Keep]\n\"k\"=\"kept\"\n");
    std::vector<pid_t> children;
    for (const char* who : {"a", "b"}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The outcome travels as the exit status, since the parent cannot see an assertion
            // that fails in the child: 1 for a key that could not be opened, 2 for an exception.
            int status = 0;
            try {
                for (int i = 0; i < kWrites; ++i) {
                    // A new object and a new open for every value, so that the two processes get
                    // many chances to fall in between each other's reading and writing.
                    Registry reg(RootKey::LocalMachine);
                    if (!reg.openKey("\\Software\\Kanalgrus\\Klippvu", true))
                        status = 1;
                    reg.writeString(std::string(who) + std::to_string(i), who);
                }
            } catch (...) {
                status = 2;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        // Both children must be done before the file is examined.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    platform::posix::forgetCachedRegistry();
    const std::string text = readFile(ownSystem());
    const auto file = platform::posix::RegistryFile::parse(text, ownSystem().string());
    const std::int32_t key = file.find("Software\\Kanalgrus\\Klippvu");
    ASSERT_GE(key, 0);
    // Two writers with 25 names each give 50 values, a0 to a24 and b0 to b24. Fewer would mean
    // that one process had written over what the other had just added.
    EXPECT_EQ(file.key(key).values.size(), 2u * kWrites) << text;
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly("\\Software\\Kanalgrus\\Klippvu"));
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(reg.readString("a" + std::to_string(i)), "a");
        EXPECT_EQ(reg.readString("b" + std::to_string(i)), "b");
    }
    ASSERT_TRUE(reg.openKeyReadOnly("\\Keep"));
    EXPECT_EQ(reg.readString("k"), "kept");
}

} // namespace
