#pragma once
// Text across the Win32 boundary: UTF-8 inside the program, UTF-16 in every
// call. A name Windows allows but that is not valid UTF-16 (a lone
// surrogate) is carried as the generalised UTF-8 of that surrogate, so it
// converts back to the same name.
#include <string>
#include <string_view>

namespace platform::win32 {

std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

} // namespace platform::win32
