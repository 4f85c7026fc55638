#pragma once
// Numbers as the list shows them: frame rates with three decimals in the
// locale's decimal separator, whole numbers with a space between groups of
// three digits. Both round a half away from zero.
#include <string>
#include <string_view>

// At least two digits before the separator and exactly three after it
// (5 gives "05.000", 23.976 gives "23.976").
std::string FormatFps(double fps);
std::string FormatFps(double fps, std::string_view decimalSeparator);

// The value rounded to a whole number, grouped by three with spaces
// (1234567 gives "1 234 567", -1500 gives "-1 500").
std::string FormatWholeNumber(double value);
