#include "inspect/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/system/system.h"

namespace {

const std::string& localeDecimalSeparator()
{
    static const std::string sep = platform::decimalSeparator();
    return sep;
}

// The digits of |value| * 10^decimals rounded to a whole number, without
// leading zeros ("0" for zero). The value is taken at the 15 significant
// digits a double holds, so 0.0005 and 2.0005 count as halves and round up.
std::string roundedDigits(double value, int decimals)
{
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                   std::chars_format::scientific, 14);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    // d.dddddddddddddde±x
    std::string digits;
    digits += text[0];
    digits += text.substr(2, 14);
    const int exponent = std::atoi(std::string(text.substr(17)).c_str());

    // digits is an integer D with value = D * 10^(exponent - 14).
    const int shift = exponent - 14 + decimals;
    std::string m;
    if (shift >= 0) {
        m = digits + std::string(static_cast<std::size_t>(shift), '0');
    } else if (-shift <= 15) {
        const auto keep = static_cast<std::size_t>(15 + shift);
        m.assign(1, '0');
        m.append(digits, 0, keep);
        if (digits[keep] >= '5') {
            std::size_t i = m.size();
            while (i > 0) {
                --i;
                if (m[i] == '9') {
                    m[i] = '0';
                } else {
                    ++m[i];
                    break;
                }
            }
        }
    } else {
        m = "0";
    }
    const auto first = m.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : m.substr(first);
}

// "NAN", "INF" or "-INF" for a value that is no finite number; false for
// any other.
bool nonFiniteText(double value, std::string& text)
{
    if (std::isnan(value))
        text = "NAN";
    else if (std::isinf(value))
        text = value < 0 ? "-INF" : "INF";
    else
        return false;
    return true;
}

} // namespace

std::string FormatFps(double fps)
{
    return FormatFps(fps, localeDecimalSeparator());
}

std::string FormatFps(double fps, std::string_view decimalSeparator)
{
    std::string special;
    if (nonFiniteText(fps, special))
        return special;
    std::string m = roundedDigits(fps, 3);
    const bool negative = std::signbit(fps) && m != "0";
    if (m.size() < 5)
        m.insert(0, 5 - m.size(), '0');
    std::string out = negative ? "-" : "";
    out.append(m, 0, m.size() - 3);
    out += decimalSeparator;
    out.append(m, m.size() - 3, 3);
    return out;
}

std::string FormatWholeNumber(double value)
{
    std::string special;
    if (nonFiniteText(value, special))
        return special;
    const std::string m = roundedDigits(value, 0);
    std::string out = std::signbit(value) && m != "0" ? "-" : "";
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (i > 0 && (m.size() - i) % 3 == 0)
            out += ' ';
        out += m[i];
    }
    return out;
}
