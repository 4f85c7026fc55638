// Frame rates and whole numbers as the list shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "inspect/number_format.h"

// Checks the text of two formatters against tables of a value and its expected string. FormatFps
// rounds to three decimals and pads to two whole digits; FormatWholeNumber rounds to a whole
// number and groups its digits. In both, a negative value that rounds to zero loses its sign, and
// infinity comes out as a word.
TEST(NumberFormat, FpsHasTwoDigitsBeforeAndThreeAfter)
{
    const std::pair<double, const char*> cases[] = {
        {0, "00.000"},        {5, "05.000"},        {23.976, "23.976"},  {29.97, "29.970"},
        {59.94, "59.940"},    {25, "25.000"},       {100, "100.000"},    {1234.5, "1234.500"},
        {0.0625, "00.063"},   {0.0005, "00.001"},   {2.0005, "02.001"},  {9.9995, "10.000"},
        {99.9996, "100.000"}, {0.0004, "00.000"},   {1e-20, "00.000"},   {-0.0004, "00.000"},
        {-5, "-05.000"},      {-0.0625, "-00.063"}, {1e6 / 33367, "29.970"},
    };
    for (const auto& [fps, text] : cases)
        EXPECT_EQ(FormatFps(fps), text) << fps;
}

TEST(NumberFormat, FpsUsesTheLocaleSeparator)
{
    // The tests run with LC_ALL=C.UTF-8, whose separator is a point.
    EXPECT_EQ(FormatFps(23.976), "23.976");
    // The separator is text, not one character: the middle dot below takes two bytes in UTF-8.
    EXPECT_EQ(FormatFps(5, ","), "05,000");
    EXPECT_EQ(FormatFps(23.976, ","), "23,976");
    EXPECT_EQ(FormatFps(0.0625, "\xC2\xB7"), "00\xC2\xB7" "063");
}

TEST(NumberFormat, WholeNumberGroupsByThreeWithSpaces)
{
    // Halves round away from zero: 1536 / 1024 is 1.5 and gives 2, and -0.5 gives -1. 1e20 is
    // beyond a 64-bit integer, so a detour through one would fail here.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1 000"},
        {1234567, "1 234 567"},
        {1500.0 / 1024, "1"},
        {1536.0 / 1024, "2"},
        {1000000.0 / 1024, "977"},
        {734003200.0 / 1024 / 1024, "700"},
        {0.5, "1"},
        {0.49, "0"},
        {-0.4, "0"},
        {-0.5, "-1"},
        {-1500, "-1 500"},
        {-1234567.5, "-1 234 568"},
        {4294967295.0, "4 294 967 295"},
        {1e20, "100 000 000 000 000 000 000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatWholeNumber(value), text) << value;
}

TEST(NumberFormat, NotANumber)
{
    EXPECT_EQ(FormatFps(NAN), "NAN");
    EXPECT_EQ(FormatFps(INFINITY), "INF");
    EXPECT_EQ(FormatWholeNumber(-INFINITY), "-INF");
}
