#pragma once
// The widths a list's columns get in the font they are shown in. The
// widths the program gives are pixels for its 8-point list font (Arial of
// 11 pixels) at 96 dpi; a backend's font is narrower or wider, and larger at
// a higher scale. Each width is scaled by the ratio of the font's average
// character width to the design font's, as dialog units scale with a
// dialog's font, and is widened where a text the column must hold (its
// caption, its fitTexts) would not fit in it: the proportions stay the
// design's and no text the program writes is cut.
#include <functional>
#include <string>

#include "platform/front/list_view.h"

namespace platform {

// The letters whose mean advance is a font's average character width.
inline constexpr const char* kAverageWidthSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// That mean for the design's list font: Arial's advances at 11 pixels.
inline constexpr double kDesignAverageCharWidth = 6.42;

struct ColumnMetrics {
    // Mean advance of kAverageWidthSample in the list's font, in pixels.
    double averageCharWidth = kDesignAverageCharWidth;
    // Widths of a cell's and of a header's text, and the margins around
    // each (both sides together), in pixels.
    std::function<int(const std::string&)> cellTextWidth;
    std::function<int(const std::string&)> headerTextWidth;
    int cellMargins = 0;
    int headerMargins = 0;
};

// The font's widths per design pixel.
double columnScale(const ColumnMetrics& metrics);

// A design width in the font's pixels, and back (for a width the user set).
int toFontPixels(int designWidth, const ColumnMetrics& metrics);
int toDesignPixels(int fontPixels, const ColumnMetrics& metrics);

// The width of a column in the font's pixels: its width scaled, widened to
// hold its caption and fitTexts; a width the user gave is only scaled. Never
// below the scaled minimum width.
int fittedColumnWidth(const ListColumn& column, const ColumnMetrics& metrics);

} // namespace platform
