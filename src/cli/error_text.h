#pragma once
// The text of an error for the user: the error's own, or a Swedish one for
// memory that ran out (whose own text is the library's, "std::bad_alloc").
#include <exception>
#include <new>
#include <string>

namespace cli {

inline constexpr char kOutOfMemoryText[] = "det finns inte minne nog";

inline std::string errorText(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return kOutOfMemoryText;
    return error.what();
}

} // namespace cli
