#pragma once
// The texts of one list row as plain data: the caption (the file's full
// path) and the six sub-items (size, codec or format, picture size, running
// time, frames per second, sound).
#include <array>
#include <string>

inline constexpr int kFilmRowSubItems = 6;

struct FilmRow {
    std::string caption;
    std::array<std::string, kFilmRowSubItems> subItems;
};
