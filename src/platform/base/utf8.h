#pragma once
// Encoding and decoding UTF-8, the text form used everywhere inside.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Appends the code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// Strict UTF-8 has no surrogates. Generalised UTF-8 may hold them: how a
// name that is not valid UTF-16 (a lone surrogate) is carried as text.
enum class Utf8Form { Strict, Generalized };

// The well-formed UTF-8 sequence at s[i]: stores its code point and returns
// its length, or returns 0 (overlong forms, code points past U+10FFFF and,
// in the strict form, surrogates are not well-formed).
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp, Utf8Form form = Utf8Form::Strict);

// Up to count characters (code points) of UTF-8 text from character first
// on, counting from 0; empty when the text is shorter.
std::string utf8Substring(std::string_view text, std::size_t first, std::size_t count);

// The text on one line: each control character (C0, DEL, and the C1
// controls in their UTF-8 form) becomes a space, so that it can neither
// break a line of tab-separated rows nor steer a terminal.
std::string oneLine(std::string_view text);

} // namespace platform
