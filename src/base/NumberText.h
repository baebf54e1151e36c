#pragma once

#include <cstddef>
#include <string>

// The plain decimal text of a number: shortest form with at most 15 significant digits,
// no exponent, no thousands separators, "-" for negatives (never "-0"), "." as decimal
// point whatever the process locale. Non-finite values give "0".
std::string numberText(double value);
// The same text written to `out`, which has room for maxNumberTextLength characters;
// returns the end of the text. For printing many numbers without a string for each.
char* writeNumberText(char* out, double value);
// "-0." and 323 zeros before the 15 digits of the smallest double.
constexpr std::size_t maxNumberTextLength = 341;

// The number rounded to the nearest whole number, halves away from zero, as decimal text.
std::string wholeNumberText(double value);
