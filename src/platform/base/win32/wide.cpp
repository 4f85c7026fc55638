/*
 * Converts between UTF-8 and wide strings through the UTF-16 helpers; the generalized form in one
 * direction matches the kept surrogates in the other.
 */
#include "platform/base/win32/wide.h"

#include <cstdint>
#include <vector>

#include "platform/base/utf16.h"

namespace platform::win32 {

std::wstring widen(std::string_view text)
{
    // A byte that begins no sequence becomes the replacement character.
    const std::vector<std::uint16_t> units = toUtf16Units(text, InvalidBytes::Replace, Utf8Form::Generalized);
    return std::wstring(units.begin(), units.end());
}

std::string narrow(std::wstring_view text)
{
    std::string out;
    // One byte per unit is only a starting size; text outside ASCII grows past it.
    out.reserve(text.size());
    Utf16Decoder decoder(out, LoneSurrogates::KeepCodePoints);
    for (const wchar_t unit : text)
        decoder.unit(static_cast<char16_t>(unit));
    decoder.flush();
    return out;
}

} // namespace platform::win32
