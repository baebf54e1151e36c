#pragma once

#include <string>

// The plain decimal text of a number: shortest form with at most 15 significant digits,
// no exponent, no thousands separators, "-" for negatives (never "-0"), "." as decimal
// point whatever the process locale. Non-finite values give "0".
std::string numberText(double value);

// The number rounded to the nearest whole number, halves away from zero, as decimal text.
std::string wholeNumberText(double value);
