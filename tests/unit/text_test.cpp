// The platform's shared text helpers: UTF-8 and UTF-16 decoding, ASCII case
// folding, and the scope guards.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ascii_case.h"
#include "platform/base/scope_guard.h"
#include "platform/base/utf16.h"
#include "platform/base/utf8.h"

namespace {

using platform::ByteOrder;
using platform::LoneSurrogates;

TEST(Utf8, DecodesOnlyWellFormedSequences)
{
    const struct {
        std::string_view bytes;
        std::size_t length;   // 0: not well-formed
        char32_t codePoint;
    } cases[] = {
        {"A", 1, U'A'},
        {"\xc3\xa5", 2, U'å'},
        {"\xe2\x82\xac", 3, U'€'},
        {"\xf0\x9f\x8e\xac", 4, U'\U0001F3AC'},
        {"\xf4\x8f\xbf\xbf", 4, U'\U0010FFFF'},
        {"\xc0\xaf", 0, 0},           // overlong "/"
        {"\xe0\x80\xaf", 0, 0},       // overlong "/"
        {"\xed\xa0\x80", 0, 0},       // a surrogate
        {"\xf4\x90\x80\x80", 0, 0},   // past U+10FFFF
        {"\xe2\x82", 0, 0},           // cut short
        {"\xc3(", 0, 0},              // not a continuation byte
        {"\x80", 0, 0},               // a continuation byte first
        {"\xff", 0, 0},
    };
    for (const auto& c : cases) {
        char32_t cp = 0;
        EXPECT_EQ(platform::decodeUtf8(c.bytes, 0, cp), c.length) << testing::PrintToString(c.bytes);
        if (c.length != 0) {
            EXPECT_EQ(cp, c.codePoint);
        }
    }
}

TEST(Utf16, DecodesPairsAndLoneSurrogatesAsTheCallerAsks)
{
    using namespace std::string_view_literals;
    const struct {
        std::string_view bytes;
        ByteOrder order;
        LoneSurrogates lone;
        std::string expected;
    } cases[] = {
        {"A\0\xe5\0"sv, ByteOrder::LittleEndian, LoneSurrogates::Replace, "Aå"},
        {"\0A\0\xe5"sv, ByteOrder::BigEndian, LoneSurrogates::Replace, "Aå"},
        {"\x3c\xd8\xac\xdf"sv, ByteOrder::LittleEndian, LoneSurrogates::Replace, "\U0001F3AC"},
        // A high surrogate without its pair, before a letter and at the end.
        {"\x3c\xd8" "A\0"sv, ByteOrder::LittleEndian, LoneSurrogates::Replace, "\uFFFDA"},
        {"A\0\x3c\xd8"sv, ByteOrder::LittleEndian, LoneSurrogates::Replace, "A\uFFFD"},
        // Two high surrogates, then a low one: the second pair joins.
        {"\x3c\xd8\x3c\xd8\xac\xdf"sv, ByteOrder::LittleEndian, LoneSurrogates::Replace,
         "\uFFFD\U0001F3AC"},
        // A lone low surrogate that carries a byte, and one that does not.
        {"\xe9\xdc"sv, ByteOrder::LittleEndian, LoneSurrogates::Replace, "\uFFFD"},
        {"\xe9\xdc"sv, ByteOrder::LittleEndian, LoneSurrogates::KeepEscapedBytes, "\xe9"},
        {"\x7f\xdc"sv, ByteOrder::LittleEndian, LoneSurrogates::KeepEscapedBytes, "\uFFFD"},
        // An odd last byte is no unit.
        {"A\0B"sv, ByteOrder::LittleEndian, LoneSurrogates::Replace, "A"},
        {""sv, ByteOrder::BigEndian, LoneSurrogates::Replace, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::fromUtf16(c.bytes, c.order, c.lone), c.expected)
            << testing::PrintToString(c.bytes);
}

// Generalised UTF-8 carries lone surrogates: a name that is not valid UTF-16
// goes to UTF-8 and back unchanged.
TEST(Utf16, LoneSurrogatesSurviveTheRoundTripThroughGeneralisedUtf8)
{
    const std::vector<std::uint16_t> name = {'a', 0xD800, 'b', 0xDFFF, 0xD83C, 0xDFAC, 0xDBFF};
    std::string text;
    platform::Utf16Decoder decoder(text, LoneSurrogates::KeepCodePoints);
    for (const std::uint16_t unit : name)
        decoder.unit(unit);
    decoder.flush();
    EXPECT_EQ(text, "a\xed\xa0\x80" "b\xed\xbf\xbf\U0001F3AC\xed\xaf\xbf");
    EXPECT_EQ(platform::toUtf16Units(text, platform::InvalidBytes::Replace, platform::Utf8Form::Generalized), name);
    // Strict UTF-8 takes the surrogates' bytes for bytes that are no text.
    const std::vector<std::uint16_t> replaced = {'a', 0xFFFD, 0xFFFD, 0xFFFD, 'b'};
    EXPECT_EQ(platform::toUtf16Units("a\xed\xa0\x80" "b", platform::InvalidBytes::Replace), replaced);
}

TEST(Utf16, TextThatIsNotUtf8SurvivesTheRoundTrip)
{
    const std::string text = "a\xff\xc3\xa5\xe2\x82 \U0001F3AC";
    std::string back;
    platform::Utf16Decoder decoder(back, LoneSurrogates::KeepEscapedBytes);
    for (const std::uint16_t unit : platform::toUtf16Units(text))
        decoder.unit(unit);
    decoder.flush();
    EXPECT_EQ(back, text);
}

TEST(AsciiCase, FoldsOnlyAToZ)
{
    EXPECT_EQ(platform::lowerAscii("ÅÄÖ AZ@[`{ åäö"), "ÅÄÖ az@[`{ åäö");
    EXPECT_EQ(platform::upperAscii("åäö az@[`{ ÅÄÖ"), "åäö AZ@[`{ ÅÄÖ");
    EXPECT_TRUE(platform::equalsIgnoringAsciiCase("XviD.DLL", "xvid.dll"));
    EXPECT_FALSE(platform::equalsIgnoringAsciiCase("Å", "å"));
    EXPECT_FALSE(platform::equalsIgnoringAsciiCase("@", "`"));
    EXPECT_FALSE(platform::equalsIgnoringAsciiCase("abc", "ab"));
    EXPECT_TRUE(platform::startsWithIgnoringAsciiCase("HTTP://x", "http://"));
    EXPECT_FALSE(platform::startsWithIgnoringAsciiCase("http:", "http://"));
}

TEST(AsciiCase, OrdersAsLowerCaseBytes)
{
    const struct {
        std::string_view a, b;
        bool less;
    } cases[] = {
        {"a", "B", true},    {"B", "a", false},    {"abc", "ABC", false},
        {"ab", "ABC", true}, {"ABC", "ab", false}, {"z", "\xc3\xa5", true},
        {"_", "a", true},    {"_", "A", true},     {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::lessIgnoringAsciiCase(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(ScopeGuard, ExitRunsOnEveryWayOutFailureOnlyOnAnException)
{
    int exits = 0;
    int failures = 0;
    const auto scope = [&](bool raise) {
        const auto exit = platform::onScopeExit([&] { ++exits; });
        const auto failure = platform::onScopeFailure([&] { ++failures; });
        if (raise)
            throw std::runtime_error("raised");
    };
    scope(false);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_THROW(scope(true), std::runtime_error);
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(failures, 1);
}

// A scope that runs while an exception unwinds (in a destructor) and ends
// normally has not failed.
TEST(ScopeGuard, AScopeInsideUnwindingThatEndsNormallyIsNoFailure)
{
    int failures = 0;
    struct CleansUp {
        int& failures;
        ~CleansUp()
        {
            const auto failure = platform::onScopeFailure([&] { ++failures; });
        }
    };
    try {
        CleansUp cleanup{failures};
        throw std::runtime_error("raised");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
