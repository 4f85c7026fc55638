// The codec list that ships beside the program, read as the program reads it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/base/ascii_case.h"
#include "platform/base/ini_file.h"
#include "test_support.h"

namespace {

const std::string kPath = KLIPPVY_SOURCE_DIR "/data/Codecs.dat";
// Default for absent keys. It starts with a control byte, which the last test bans from the list,
// so no stored value can equal it and an empty value still counts as present.
constexpr const char* kMissing = "\x01missing";

bool isAddress(const std::string& s)
{
    for (const char* prefix : {"http://", "https://", "ftp://", "www."})
        if (s.rfind(prefix, 0) == 0 && s.size() > std::string(prefix).size())
            return s.find_first_of(" \t") == std::string::npos;
    return false;
}

TEST(CodecsDat, EverySectionIsAUsableCatalogueEntry)
{
    const platform::IniFile ini(kPath);
    const auto& codes = ini.sections();
    // Stops here on a short or unread list, since the loop below would pass without checking
    // anything if there were no sections.
    ASSERT_GE(codes.size(), 80u);

    std::set<std::string> seen;
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        // Codes differing only in ASCII case, such as XVID and xvid, count as the same entry.
        EXPECT_TRUE(seen.insert(platform::lowerAscii(code)).second) << "listed twice";
        EXPECT_LE(code.size(), 4u);
        // An absent Desc and an empty one both fail, whereas DLL and Provider may be empty but
        // must be present.
        EXPECT_NE(ini.readString(code, "Desc", ""), "");
        EXPECT_NE(ini.readString(code, "DLL", kMissing), kMissing);
        EXPECT_NE(ini.readString(code, "Provider", kMissing), kMissing);
        // An absent Homepage fails as well, because kMissing begins with none of the accepted
        // prefixes.
        EXPECT_TRUE(isAddress(ini.readString(code, "Homepage", kMissing)))
            << ini.readString(code, "Homepage", kMissing);
    }
}

TEST(CodecsDat, ListsTheCodesMostOftenMetInAviFiles)
{
    const platform::IniFile ini(kPath);
    for (const char* code : {"xvid", "DIVX", "DX50", "DIV3", "DIV4", "MP43", "MP42", "H264", "X264",
                             "AVC1", "MJPG", "cvid", "IV32", "IV41", "IV50", "CRAM", "MSVC", "MRLE",
                             "HFYU", "LAGS", "ULY2", "FFV1", "TSCC", "VP62", "VP6F", "dvsd",
                             "MPG2", "WMV3", "YUY2", "UYVY", "YV12", "I420"})
        EXPECT_NE(ini.readString(code, "Desc", kMissing), kMissing) << code;
}

// Single-byte text (no UTF-8 mark, no control bytes) with CR LF line ends.
TEST(CodecsDat, IsWindows1252TextWithCrLfLineEnds)
{
    const std::string bytes = testsupport::readFile(kPath);
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Plain char may be signed: byte 0xE5 would then be -27 and fail the 0x20 test, though as
        // 229 it is a valid letter.
        const auto b = static_cast<unsigned char>(bytes[i]);
        ASSERT_TRUE(b == '\r' || b == '\n' || b == '\t' || (b >= 0x20 && b != 0x7F)) << "byte " << i;
        if (b == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
        // Together with the check above, this pairs every CR with an LF in both directions, so CR
        // CR LF fails at its first byte.
        if (b == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
}

} // namespace
