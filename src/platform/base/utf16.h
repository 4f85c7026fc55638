#pragma once
// UTF-16 to and from the UTF-8 text used inside.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/utf8.h"

namespace platform {

// What a lone surrogate becomes: U+FFFD (Replace); with KeepEscapedBytes,
// for a lone low surrogate 0xDC80..0xDCFF the byte it carries (how
// toUtf16Units keeps text that was not UTF-8), other lone surrogates still
// U+FFFD; with KeepCodePoints, itself in generalised UTF-8.
enum class LoneSurrogates { Replace, KeepEscapedBytes, KeepCodePoints };

// Appends UTF-16 code units, one at a time, to a UTF-8 text; a high and a
// low surrogate in a row join into one character.
class Utf16Decoder {
public:
    explicit Utf16Decoder(std::string& out, LoneSurrogates lone = LoneSurrogates::Replace)
        : out_(out), lone_(lone)
    {
    }
    void unit(std::uint32_t u);
    // Ends a high surrogate still waiting for its pair, which is then lone:
    // call before other text is appended to out, and at the end.
    void flush();

private:
    std::string& out_;
    LoneSurrogates lone_;
    std::uint32_t high_ = 0;
};

enum class ByteOrder { LittleEndian, BigEndian };

// UTF-16 bytes as UTF-8; an odd last byte is ignored.
std::string fromUtf16(std::string_view bytes, ByteOrder order,
                      LoneSurrogates lone = LoneSurrogates::Replace);

// What toUtf16Units makes of a byte that is not part of a well-formed
// sequence: the lone surrogate 0xDC00 + byte (Escape), or U+FFFD.
enum class InvalidBytes { Escape, Replace };

// UTF-8 (of the given form) to UTF-16 code units.
std::vector<std::uint16_t> toUtf16Units(std::string_view s, InvalidBytes invalid = InvalidBytes::Escape,
                                        Utf8Form form = Utf8Form::Strict);

} // namespace platform
