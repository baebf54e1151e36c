#include "base/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Writes the decimal digits and the exponent of `magnitude` (positive, finite) rounded to
// at most 15 significant digits, with trailing zeros of the digits removed.
// Returns the number of digits; the value is 0.d1d2d3... times 10^(exponent + 1).
int significantDigits(double magnitude, char* digits, int& exponent)
{
    // "d.dddddddddddddde+XXX" at most.
    char buffer[32];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    (void)ec;  // 32 characters always suffice for 15 digits and a three-digit exponent.
    int count = 0;
    char* p = buffer;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    exponent = 0;
    if (p != end) {
        ++p;
        if (*p == '+')
            ++p;
        std::from_chars(p, end, exponent);
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    return count;
}

}  // namespace

std::string numberText(double value)
{
    if (!std::isfinite(value) || value == 0)
        return "0";
    // Whole numbers below 10^15 (speeds, courses, altitudes, colours) have at most 15
    // digits and print exactly as integers, without the slower rounding below.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        char buffer[24];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value)).ptr;
        return std::string(buffer, end);
    }
    char digits[16];
    int exponent = 0;
    const int count = significantDigits(std::fabs(value), digits, exponent);

    std::string text;
    if (value < 0)
        text += '-';
    if (exponent < 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text.append(digits, static_cast<std::size_t>(count));
        return text;
    }
    const int integerDigits = exponent + 1;
    if (count <= integerDigits) {
        text.append(digits, static_cast<std::size_t>(count));
        text.append(static_cast<std::size_t>(integerDigits - count), '0');
    } else {
        text.append(digits, static_cast<std::size_t>(integerDigits));
        text += '.';
        text.append(digits + integerDigits, static_cast<std::size_t>(count - integerDigits));
    }
    return text;
}

std::string wholeNumberText(double value)
{
    if (!std::isfinite(value))
        return "0";
    const double rounded = std::round(value);
    if (rounded == 0)
        return "0";  // never "-0" for -0.4
    // The largest double has 309 integer digits.
    char buffer[320];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 0);
    if (ec != std::errc())
        return "0";
    return std::string(buffer, end);
}
