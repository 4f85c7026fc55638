/*
 * Decodes integers and Windows-1252 text from raw header bytes, and formats extensions and running
 * times; the functions keep no state between calls.
 */
#include "inspect/bytes.h"

#include "platform/base/ascii_case.h"
#include "platform/base/windows1252.h"

std::int32_t LasLE32(const std::uint8_t* b, int pos)
{
    const auto p = static_cast<std::size_t>(pos);
    // Assembled unsigned, so a top byte of 0x80 or more shifts without signed overflow; FF FF FF
    // FF comes out as -1.
    const std::uint32_t v = std::uint32_t(b[p]) | std::uint32_t(b[p + 1]) << 8 |
                            std::uint32_t(b[p + 2]) << 16 | std::uint32_t(b[p + 3]) << 24;
    return static_cast<std::int32_t>(v);
}

std::uint32_t LasBE32(const std::uint8_t* b, int pos)
{
    const auto p = static_cast<std::size_t>(pos);
    return std::uint32_t(b[p]) << 24 | std::uint32_t(b[p + 1]) << 16 |
           std::uint32_t(b[p + 2]) << 8 | std::uint32_t(b[p + 3]);
}

std::string BytesTillText(const std::uint8_t* buffer, int from, int to)
{
    if (to < from)
        return {};
    // `to` is inclusive, hence the + 1: 0..3 takes four bytes.
    return platform::fromWindows1252(buffer + from, static_cast<std::size_t>(to - from) + 1);
}

std::string Filandelse(const std::string& name)
{
    const auto dot = name.rfind('.');
    // Without this test npos + 1 would wrap to 0 and the whole name would pass as the extension.
    if (dot == std::string::npos)
        return {};
    return platform::lowerAscii(name.substr(dot + 1));
}

namespace {
std::string twoDigits(std::int64_t v)
{
    std::string s = std::to_string(v);
    return s.size() == 2 ? s : "0" + s;
}
} // namespace

std::string SekTillTid(std::int32_t seconds)
{
    // A negative count comes only from a damaged header; it is shown as
    // such rather than as a time that could pass for a real one.
    if (seconds < 0)
        return "??:??:??";
    const std::int64_t s = seconds;
    // 3725 gives 1 hour, 62 - 60 = 2 minutes and 3725 - 120 - 3600 = 5 seconds: "01:02:05".
    const std::int64_t hours = s / 3600;
    const std::int64_t minutes = s / 60 - hours * 60;
    const std::int64_t secs = s - minutes * 60 - hours * 3600;
    return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(secs);
}
