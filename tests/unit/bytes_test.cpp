// The byte routines shared by the readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inspect/bytes.h"

// Pins down the byte helpers through tables of inputs and results: integers in both byte orders,
// byte ranges turned into text, file name extensions and running times. The helpers are plain
// functions, so no test needs a fixture or leaves state for another.
TEST(Bytes, ReadsBothByteOrders)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        int pos;
        std::int32_t le;
        std::uint32_t be;
    };
    // The little-endian result is signed and the big-endian one unsigned, so four 0xFF bytes give
    // -1 and 0xFFFFFFFF.
    const Case cases[] = {
        {{0x00, 0x00, 0x01, 0x00}, 0, 65536, 256},
        {{0x00, 0x00, 0x01, 0xB3}, 0, static_cast<std::int32_t>(0xB3010000u), 0x1B3},
        {{0xAA, 0x01, 0x02, 0x03, 0x04}, 1, 0x04030201, 0x01020304},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0, -1, 0xFFFFFFFFu},
        {{0x00, 0x00, 0x00, 0x80}, 0, INT32_MIN, 0x80u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LasLE32(c.bytes.data(), c.pos), c.le);
        EXPECT_EQ(LasBE32(c.bytes.data(), c.pos), c.be);
    }
}

TEST(Bytes, BytesTillTextKeepsZeroBytes)
{
    const std::uint8_t riff[] = {'R', 'I', 'F', 'F', 0x10, 0x00, 0x00, 0x00, 'A', 'V', 'I', ' ', 0xE5};
    struct Case {
        int from, to;
        std::string text;
    };
    // Both ends are included, so 3 to 3 is one character, and an end before the start gives an
    // empty text.
    const Case cases[] = {
        {0, 3, "RIFF"},
        {0, 7, std::string("RIFF\x10\0\0\0", 8)},
        {8, 11, "AVI "},
        {12, 12, "å"}, // Windows-1252 0xE5
        {3, 3, "F"},
        {4, 3, ""},
        {7, 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytesTillText(riff, c.from, c.to), c.text) << c.from << ".." << c.to;
    EXPECT_NE(BytesTillText(riff, 0, 7), "RIFF");
}

// The extension is whatever follows the last dot, even when that dot belongs to a folder name.
// Only A to Z are lowered, so ÅÄÖ stays.
TEST(Bytes, Filandelse)
{
    const std::pair<const char*, const char*> cases[] = {
        {"film.AVI", "avi"},     {"film", ""},
        {"film.", ""},           {"/data/film.Mpeg", "mpeg"},
        {"C:\\x.dir\\film", "dir\\film"}, {"/a.b/film", "b/film"},
        {"arkiv.tar.GZ", "gz"},  {"FILM.ÅÄÖ", "ÅÄÖ"},
    };
    for (const auto& [name, ext] : cases)
        EXPECT_EQ(Filandelse(name), ext) << name;
}

TEST(Bytes, SekTillTid)
{
    // From 100 hours on, the hours get a leading zero: 360000 seconds are 100 hours, written 0100.
    // Negative times have no digits at all.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "00:00:00"},       {59, "00:00:59"},        {60, "00:01:00"},
        {3600, "01:00:00"},    {3725, "01:02:05"},      {86399, "23:59:59"},
        {360000, "0100:00:00"}, {INT32_MAX, "0596523:14:07"},
        {-1, "??:??:??"},      {INT32_MIN, "??:??:??"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SekTillTid(seconds), text) << seconds;
}
