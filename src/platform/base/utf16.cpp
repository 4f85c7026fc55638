/*
 * Converts between UTF-16 and UTF-8 in both directions. Bytes are paired into units in the given
 * order and fed to a decoder, which holds back a high surrogate until the next unit shows whether
 * it has a partner. The other way, each decoded character becomes one unit or a surrogate pair.
 * With the escaping choices on both sides, bytes that were not UTF-8 survive the trip there and
 * back.
 */
#include "platform/base/utf16.h"

#include "platform/base/utf8.h"

namespace platform {

void Utf16Decoder::unit(std::uint32_t u)
{
    if (u >= 0xD800 && u <= 0xDBFF) {
        // A high surrogate that follows another leaves the earlier one lone, so that one is
        // written out before it is replaced.
        flush();
        high_ = u;
        return;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
        if (high_ != 0) {
            // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            appendUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
            high_ = 0;
        } else if (lone_ == LoneSurrogates::KeepEscapedBytes && u >= 0xDC80 && u <= 0xDCFF) {
            out_.push_back(static_cast<char>(u - 0xDC00));
        } else {
            appendUtf8(out_, lone_ == LoneSurrogates::KeepCodePoints ? u : 0xFFFD);
        }
        return;
    }
    flush();
    appendUtf8(out_, u);
}

void Utf16Decoder::flush()
{
    // Zero can mark that nothing waits, since a stored high surrogate is at least 0xD800.
    if (high_ != 0)
        appendUtf8(out_, lone_ == LoneSurrogates::KeepCodePoints ? high_ : 0xFFFD);
    high_ = 0;
}

std::string fromUtf16(std::string_view bytes, ByteOrder order, LoneSurrogates lone)
{
    std::string out;
    out.reserve(bytes.size());
    Utf16Decoder decoder(out, lone);
    const bool big = order == ByteOrder::BigEndian;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        decoder.unit(big ? (first << 8) | second : (second << 8) | first);
    }
    decoder.flush();
    return out;
}

std::vector<std::uint16_t> toUtf16Units(std::string_view s, InvalidBytes invalid, Utf8Form form)
{
    std::vector<std::uint16_t> units;
    units.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(s, i, cp, form);
        if (len == 0) {
            units.push_back(invalid == InvalidBytes::Replace
                                ? std::uint16_t{0xFFFD}
                                : static_cast<std::uint16_t>(0xDC00 + static_cast<unsigned char>(s[i])));
            // Only one byte is passed over, so a good character right after a broken lead byte is
            // still found.
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(cp));
        }
    }
    return units;
}

} // namespace platform
