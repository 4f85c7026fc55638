// The version reader on PE and NE files built byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/system/version_info.h"
#include "pe_builder.h"
#include "test_support.h"

using Bytes = pebuilder::Bytes;

namespace {

using namespace pebuilder;

// A 16-bit NE file whose resource table holds one RT_VERSION (or RT_ICON);
// the file ends with the block, before the resource's alignment padding.
Bytes buildNe(bool withVersion = true)
{
    // The headers and the resource table fill the first 0x100 bytes, and the version block starts
    // right after them.
    Bytes b(0x100, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, 0x40);
    b[0x40] = 'N';
    b[0x41] = 'E';
    const std::size_t table = 0x80;
    // The NE header stores this offset relative to itself, so a table at 0x80 is written as 0x40.
    put16(b, 0x40 + 0x24, table - 0x40);
    // The 24 bytes are the shift count (2), one type header (8), one resource entry (12) and the
    // closing zero type (2).
    put16(b, 0x40 + 0x26, table - 0x40 + 24);   // resident names follow the table
    put16(b, table, 4);                          // alignment: 16 bytes
    // The high bit marks a numeric type: 0x8010 is type 16, RT_VERSION, and 0x8003 is type 3,
    // RT_ICON.
    put16(b, table + 2, withVersion ? 0x8010 : 0x8003);
    put16(b, table + 4, 1);
    // Offset and length are counted in units of 1 << 4 bytes: 0x100 becomes 16, and 80 becomes 5.
    // The block has only 72 bytes, so the stated length reaches 8 bytes past the end of the file,
    // and a reader has to accept that.
    put16(b, table + 10, 0x100 >> 4);
    put16(b, table + 12, 80 >> 4);
    put16(b, table + 14, 0x30);
    put16(b, table + 16, 0x8001);
    put16(b, table + 22, 0);   // end of the types

    const std::size_t v = 0x100;
    b.resize(v + 72, 0);
    // The 16-bit block has no type word and a key of single bytes: 4 bytes of lengths and 16 of
    // key, with its closing zero, put the fixed information at 20, and 20 + 52 gives 72.
    put16(b, v, 72);
    put16(b, v + 2, 52);
    std::memcpy(&b[v + 4], "VS_VERSION_INFO", 16);
    putFixedInfo(b, v + 20, Version{}, 0xFEEF04BD);
    return b;
}

// buildPe() with its version resource in several languages instead of one:
// the block in the n-th language (from 1) has the major version n.
Bytes withLanguages(const std::vector<std::uint32_t>& languages)
{
    // The new language directory, its data entries and the blocks are appended to the section. The
    // old directory and block stay in place, but nothing leads to them once the name directory is
    // redirected.
    Bytes b = buildPe();
    const std::size_t r = pe::resources;
    const Bytes block(b.begin() + static_cast<std::ptrdiff_t>(r + pe::block), b.end());
    const std::size_t n = languages.size();
    // These three are offsets within the section. For two languages the directory lies at 180, the
    // data entries at 180 + 16 + 8 * 2 = 212 and the blocks at 212 + 16 * 2 = 244.
    const std::size_t directory = b.size() - r;
    const std::size_t entries = directory + 16 + 8 * n;
    const std::size_t blocks = entries + 16 * n;
    b.resize(r + blocks + n * pe::blockSize, 0);
    put16(b, r + directory + 14, static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = blocks + i * pe::blockSize;
        put32(b, r + directory + 16 + 8 * i, languages[i]);
        // With the high bit clear, the offset leads to a data entry and not to a further
        // directory.
        put32(b, r + directory + 20 + 8 * i, static_cast<std::uint32_t>(entries + 16 * i));
        // A data entry holds an address in the loaded image, unlike the directory offsets, which
        // count from the start of the section.
        put32(b, r + entries + 16 * i, pe::resourcesRva + static_cast<std::uint32_t>(at));
        put32(b, r + entries + 16 * i + 4, pe::blockSize);
        std::copy(block.begin(), block.end(), b.begin() + static_cast<std::ptrdiff_t>(r + at));
        // The fixed information starts 40 bytes into the block, and its file version 8 bytes
        // further on. The major version is the high half, so the second language gets 0x00020000,
        // which is 2.0.
        put32(b, r + at + 40 + 8, static_cast<std::uint32_t>(i + 1) << 16);
    }
    put32(b, r + pe::nameDir + 20, 0x80000000u | static_cast<std::uint32_t>(directory));
    // The section has grown, so all three sizes must follow: the resource directory's, and the
    // section's size in memory and in the file. Otherwise the appended blocks would lie outside
    // the section.
    const auto size = static_cast<std::uint32_t>(b.size() - r);
    put32(b, pe::directories(false) + 20, size);
    put32(b, pe::sectionTable(false) + 8, size);
    put32(b, pe::sectionTable(false) + 16, size);
    return b;
}

// What the codec dialog does with a driver file: size, read, query.
std::optional<platform::FixedFileInfo> versionOf(const std::string& path)
{
    const std::uint32_t size = platform::versionInfoSize(path);
    if (size == 0)
        return std::nullopt;
    Bytes block;
    if (!platform::readVersionInfo(path, block))
        return std::nullopt;
    // An ASSERT cannot stand here, since it returns without a value and this function returns one.
    EXPECT_EQ(block.size(), size);
    platform::FixedFileInfo info;
    if (!platform::queryFixedFileInfo(block, info))
        return std::nullopt;
    return info;
}

std::string dotted(const platform::FixedFileInfo& i)
{
    // Each double word carries two numbers, the higher part first: 0x00010002 and 0x00030004 give
    // 1.2.3.4.
    return std::to_string(i.fileVersionMS >> 16) + "." + std::to_string(i.fileVersionMS & 0xFFFF)
        + "." + std::to_string(i.fileVersionLS >> 16) + "." + std::to_string(i.fileVersionLS & 0xFFFF);
}

class VersionInfoTest : public ::testing::Test {
protected:
    // ReadErrorsMeanNoVersion installs an opener that refers to its local variables, so it must
    // not outlive that test. Clearing it here also covers a test that an ASSERT ends early.
    void TearDown() override { platform::setFileOpenerForTesting({}); }

    std::string write(const Bytes& bytes, const std::string& name = "driver.dll")
    {
        const std::string path = dir_.file(name);
        testsupport::writeFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    testsupport::TempDir dir_;
};

TEST_F(VersionInfoTest, ReadsTheFixedFileVersionOfPe32AndPe32Plus)
{
    // PE32+ has a longer optional header, which moves the data directories from 96 to 112 bytes
    // into it and the section table by 16 bytes as well.
    for (const bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        PeOptions options;
        options.pe32plus = plus;
        const auto info = versionOf(write(buildPe(options)));
        ASSERT_TRUE(info);
        EXPECT_EQ(dotted(*info), "1.2.3.4");
        EXPECT_EQ(info->productVersionMS, 0x00050006u);
        EXPECT_EQ(info->productVersionLS, 0x00070008u);
        EXPECT_EQ(platform::versionInfoSize(write(buildPe(options))), pe::blockSize);
    }
    PeOptions high;
    // 65535 and 40000 have the top bit of their 16 bits set, so any signed step on the way would
    // show up as a wrong number.
    high.version = {65535, 0, 40000, 1};
    const auto info = versionOf(write(buildPe(high)));
    ASSERT_TRUE(info);
    EXPECT_EQ(dotted(*info), "65535.0.40000.1");
}

TEST_F(VersionInfoTest, ReadsTheVersionResourceOfAnNeFile)
{
    const auto info = versionOf(write(buildNe(), "indeo.drv"));
    ASSERT_TRUE(info);
    EXPECT_EQ(dotted(*info), "1.2.3.4");
    EXPECT_EQ(platform::versionInfoSize(write(buildNe(false), "icons.drv")), 0u);
}

// With no language asked for, the loader takes the neutral language, then
// the user's (unknown here), then US English, then the first one.
TEST_F(VersionInfoTest, TakesTheLanguageTheLoaderWouldTake)
{
    // The expected major version is the place of the chosen language, counted from 1. US English
    // wins from second place in the first case but loses to the neutral language in the next. The
    // last two lists have neither, so the first entry is taken; 0x0809, British English, does not
    // count as US English.
    const struct {
        std::vector<std::uint32_t> languages;
        std::uint32_t major;
    } cases[] = {
        {{0x0407, 0x0409}, 2},
        {{0x0000, 0x0407, 0x0409}, 1},
        {{0x0405, 0x041D}, 1},
        {{0x0407, 0x0809}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.languages));
        const auto info = versionOf(write(withLanguages(c.languages)));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->fileVersionMS >> 16, c.major);
    }
}

TEST_F(VersionInfoTest, FilesWithoutVersionInformation)
{
    PeOptions noVersion;
    noVersion.withVersion = false;
    PeOptions badSignature;
    badSignature.signature = 0xFEEF04BE;
    // The DOS header points to 0x40 as it should, but only the letter x stands there, which is
    // neither a PE nor an NE signature.
    Bytes mzOnly(64, 0);
    mzOnly[0] = 'M';
    mzOnly[1] = 'Z';
    put32(mzOnly, 0x3C, 0x40);
    mzOnly.resize(0x80, 'x');
    const std::string text = "Det här är ingen körbar fil, bara text.\n";
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"no RT_VERSION", buildPe(noVersion)},
        {"bad signature", buildPe(badSignature)},
        {"empty file", {}},
        {"text", Bytes(text.begin(), text.end())},
        {"MZ without a new header", mzOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(versionOf(write(c.bytes)));
    }
    // A missing file and a directory give size 0 like a file without a version; no exception may
    // reach the caller.
    EXPECT_EQ(platform::versionInfoSize(dir_.file("missing.dll")), 0u);
    EXPECT_EQ(platform::versionInfoSize(dir_.path().string()), 0u);
    // The block starts with old contents to show that a failed read empties it.
    Bytes block{1, 2, 3};
    EXPECT_FALSE(platform::readVersionInfo(dir_.file("missing.dll"), block));
    EXPECT_TRUE(block.empty());
}

TEST_F(VersionInfoTest, DamagedOrHostileHeadersGiveNoVersion)
{
    const std::size_t r = pe::resources;
    const std::size_t v = r + pe::block;
    const std::size_t sections = pe::sectionTable(false);
    // Each case spoils one field of a good file. Directory entries start 16 bytes into their
    // directory, so r + 20 is where the root's only entry points; 0x80000000 there means a
    // subdirectory at offset 0, the root itself, and a walk that just follows such entries would
    // never end. The block cases contradict its layout: 60 bytes cannot hold a value of 52 that
    // starts at 40, and a value of 12 is shorter than the fixed information.
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"new header past the end", [](Bytes& b) { put32(b, pe::lfanew, 0xFFFFFFF0u); }},
        {"unknown optional header", [](Bytes& b) { put16(b, pe::optional, 0x107); }},
        {"optional header too short", [](Bytes& b) { put16(b, pe::coff + 16, 100); }},
        {"two data directories", [](Bytes& b) { put32(b, pe::directories(false) - 4, 2); }},
        {"no resource directory", [](Bytes& b) { put32(b, pe::directories(false) + 16, 0); }},
        {"65535 sections", [](Bytes& b) { put16(b, pe::coff + 2, 0xFFFF); }},
        {"section data past the end", [=](Bytes& b) { put32(b, sections + 20, 0x7FFFFFF0u); }},
        {"resources in no section", [](Bytes& b) { put32(b, pe::directories(false) + 16, 0x9000); }},
        {"type directory points at itself", [=](Bytes& b) { put32(b, r + 20, 0x80000000u); }},
        {"name directory points at the root", [=](Bytes& b) { put32(b, r + pe::nameDir + 20, 0x80000000u); }},
        {"language directory points at itself",
         [=](Bytes& b) { put32(b, r + pe::languageDir + 20, 0x80000000u | pe::languageDir); }},
        {"directory past the section", [=](Bytes& b) { put32(b, r + 20, 0xFFFFFFFFu); }},
        {"65535 entries", [=](Bytes& b) { put16(b, r + 12, 0xFFFF); put16(b, r + 14, 0xFFFF); }},
        {"data entry past the section", [=](Bytes& b) { put32(b, r + pe::languageDir + 20, 0x7FFFFFFFu); }},
        {"data past the end", [=](Bytes& b) { put32(b, r + pe::dataEntry + 4, 0xFFFFFFFFu); }},
        {"data of size 0", [=](Bytes& b) { put32(b, r + pe::dataEntry + 4, 0); }},
        {"data in no section", [=](Bytes& b) { put32(b, r + pe::dataEntry, 0x80000000u); }},
        {"block longer than the data", [=](Bytes& b) { put16(b, v, 0xFFFF); }},
        {"block too short for its value", [=](Bytes& b) { put16(b, v, 60); }},
        {"value too short", [=](Bytes& b) { put16(b, v + 2, 12); }},
        {"wrong key", [=](Bytes& b) { put16(b, v + 6, 'X'); }},
        {"version resource numbered 2", [=](Bytes& b) { put32(b, r + pe::nameDir + 16, 2); }},
        {"version resource named", [=](Bytes& b) { put32(b, r + pe::nameDir + 16, 0x80000001u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file for each case keeps one kind of damage from hiding another.
        Bytes bytes = buildPe();
        c.damage(bytes);
        EXPECT_FALSE(versionOf(write(bytes)));
    }
}

TEST_F(VersionInfoTest, DamagedNeResourceTableGivesNoVersion)
{
    const std::size_t table = 0x80; // as buildNe lays it out
    // The resident names mark the end of the table. At +8 the table ends at 0x88, inside the type
    // header that runs from 0x82 to 0x8A; at +12 it ends at 0x8C, inside the resource entry that
    // starts at 0x8A. A block of 90 bytes is longer than the 80 its entry grants, and offset
    // 0xFFFF, shifted by 4, lies far beyond the 328 bytes of the file.
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"resident names before the table", [=](Bytes& b) { put16(b, 0x40 + 0x26, table - 0x40 - 2); }},
        // The table is walked only up to the resident names.
        {"version type past the table", [=](Bytes& b) { put16(b, 0x40 + 0x26, table - 0x40 + 8); }},
        {"version resource past the table", [=](Bytes& b) { put16(b, 0x40 + 0x26, table - 0x40 + 12); }},
        {"alignment shift over 24", [=](Bytes& b) { put16(b, table, 25); }},
        {"block longer than its resource", [](Bytes& b) { put16(b, 0x100, 90); }},
        {"block past the end", [=](Bytes& b) { put16(b, table + 10, 0xFFFF); }},
        {"version resource numbered 2", [=](Bytes& b) { put16(b, table + 16, 0x8002); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = buildNe();
        c.damage(bytes);
        EXPECT_FALSE(versionOf(write(bytes)));
    }
}

TEST_F(VersionInfoTest, TruncatedAtAnyLengthGivesNoVersion)
{
    // Both builders end the file with the last byte of the version block, so even a cut of a
    // single byte damages it.
    for (const Bytes& whole : {buildPe(), buildNe()}) {
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            const std::string path = write(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
            Bytes block;
            EXPECT_EQ(platform::versionInfoSize(path), 0u) << "cut at " << cut;
            EXPECT_FALSE(platform::readVersionInfo(path, block)) << "cut at " << cut;
        }
    }
}

// A file in memory whose reads fail once a given number of bytes is read.
class FailingSource final : public platform::FileSource {
public:
    FailingSource(const Bytes& bytes, std::size_t failAfter, std::size_t* highWater)
        : bytes_(bytes), failAfter_(failAfter), highWater_(highWater)
    {
    }
    std::size_t read(void* buffer, std::size_t count) override
    {
        // The inner minimum keeps the subtraction from wrapping round when a seek has gone past
        // the end; such a read gives 0 bytes.
        const std::size_t n = std::min(count, bytes_.size() - std::min(position_, bytes_.size()));
        // The limit applies to bytes delivered, not to the position, so bytes read twice count
        // twice. A read that would exceed it delivers nothing.
        if (read_ + n > failAfter_)
            throw platform::Error("Kan inte läsa filen: in- eller utmatningsfel");
        if (n > 0)
            std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        read_ += n;
        *highWater_ = std::max(*highWater_, read_);
        return n;
    }
    void seek(std::int64_t position) override { position_ = static_cast<std::size_t>(position); }
    std::int64_t position() override { return static_cast<std::int64_t>(position_); }
    std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }

private:
    // Only a reference is kept, so the bytes must outlive the source.
    const Bytes& bytes_;
    std::size_t failAfter_;
    std::size_t* highWater_;
    std::size_t position_ = 0;
    std::size_t read_ = 0;
};

TEST_F(VersionInfoTest, ReadErrorsMeanNoVersion)
{
    const Bytes file = buildPe();
    std::size_t failAfter = SIZE_MAX;
    std::size_t bytesRead = 0;
    // The limit is captured by reference, so the loops below change it for sources opened later.
    // Each source counts from zero, and bytesRead keeps the highest count of any of them.
    platform::setFileOpenerForTesting([&](const std::string&) {
        return std::make_unique<FailingSource>(file, failAfter, &bytesRead);
    });
    Bytes block;
    bytesRead = 0;
    ASSERT_EQ(platform::versionInfoSize("driver.dll"), pe::blockSize);
    // The undamaged runs measure how many bytes each call needs, so the loops can try every
    // smaller limit without knowing how the reader splits its reads.
    const std::size_t neededForSize = bytesRead;
    bytesRead = 0;
    ASSERT_TRUE(platform::readVersionInfo("driver.dll", block));
    const std::size_t neededForBlock = bytesRead;
    ASSERT_GT(neededForBlock, neededForSize);

    for (failAfter = 0; failAfter < neededForSize; ++failAfter)
        EXPECT_EQ(platform::versionInfoSize("driver.dll"), 0u) << "failing after " << failAfter;
    for (failAfter = 0; failAfter < neededForBlock; ++failAfter)
        EXPECT_FALSE(platform::readVersionInfo("driver.dll", block)) << "failing after " << failAfter;

    // Here the opening itself fails, before there is a source to read from.
    platform::setFileOpenerForTesting([](const std::string& path) -> std::unique_ptr<platform::FileSource> {
        throw platform::Error("Kan inte öppna filen \"" + path + "\": åtkomst nekad");
    });
    EXPECT_EQ(platform::versionInfoSize("driver.dll"), 0u);
}

TEST(QueryFixedFileInfo, RefusesBlocksTooShortForTheirHeader)
{
    const Bytes file = buildPe();
    // The block is the last thing in the file, so the end of the file is also its end.
    const Bytes whole(file.begin() + pe::resources + pe::block, file.end());
    platform::FixedFileInfo info;
    ASSERT_TRUE(platform::queryFixedFileInfo(whole, info));
    // The shortest cuts lack even the length word; the longer ones are shorter than the 92 bytes
    // it states.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(platform::queryFixedFileInfo(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), info))
            << "cut at " << cut;
}

} // namespace
