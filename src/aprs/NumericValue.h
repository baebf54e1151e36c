#pragma once
// The number at the start of a packet text, independent of the process locale.

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The number at the start of a text: leading blanks skipped, then an optional sign,
// digits, an optional decimal point with digits and an optional exponent. 0 when the
// text does not start with a number. Independent of the process locale. Always finite:
// a magnitude beyond the double range gives the largest double.
double numericValueOfAnyForm(std::string_view text);

// The same value. Most texts read from a packet are a few bare digits ("49", "001234")
// or a coordinate ("4903.50N"), and a decoded position reads about ten of them, so these
// are read here, inline: up to 15 digits make an exact integer and 10^f (f up to 15) is
// exact, so one division gives the correctly rounded value, the one from_chars gives.
// x87 arithmetic (FLT_EVAL_METHOD 2) would round twice and takes the general way.
inline double numericValue(std::string_view text)
{
    constexpr bool exactArithmetic = FLT_EVAL_METHOD == 0;
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t size = text.size();
    std::uint64_t value = 0;  // wraps harmlessly beyond 19 digits, then unused
    std::size_t i = 0;
    while (i < size && isDigit(text[i])) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        ++i;
    }
    std::size_t digits = i;
    std::size_t fractionDigits = 0;
    if (i < size && text[i] == '.') {
        ++i;
        while (i < size && isDigit(text[i])) {
            value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
            ++i;
            ++fractionDigits;
        }
    }
    digits += fractionDigits;
    // An exponent counts only with a digit ("5e" and the "9E" of an east longitude are 5
    // and 9).
    bool exponentFollows = false;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < size && (text[j] == '+' || text[j] == '-'))
            ++j;
        exponentFollows = j < size && isDigit(text[j]);
    }
    if (!exactArithmetic || digits == 0 || digits > 15 || exponentFollows)
        return numericValueOfAnyForm(text);
    return static_cast<double>(value) / powersOfTen[fractionDigits];
}
