#include "base/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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

#ifdef __SIZEOF_INT128__
// A compiler extension (GCC and Clang on 64-bit targets), hence __extension__.
__extension__ typedef unsigned __int128 Wide;

constexpr std::array<std::uint64_t, 20> powersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two digits of `value` (below 100).
void writeTwoDigits(char* out, std::uint32_t value)
{
    out[0] = digitPairs[2 * value];
    out[1] = digitPairs[2 * value + 1];
}

// Writes the fifteen digits of `value` (below 10^15), leading zeros included, in pieces
// that do not wait for each other: a chain of 15 divisions by 10 would cost more than
// all the rest of the printing.
void writeFifteenDigits(char* out, std::uint64_t value)
{
    const auto high = static_cast<std::uint32_t>(value / 100'000'000);  // 7 digits
    const auto low = static_cast<std::uint32_t>(value % 100'000'000);   // 8 digits
    out[0] = static_cast<char>('0' + high / 1'000'000);
    const std::uint32_t highRest = high % 1'000'000;
    writeTwoDigits(out + 1, highRest / 10'000);
    writeTwoDigits(out + 3, highRest / 100 % 100);
    writeTwoDigits(out + 5, highRest % 100);
    const std::uint32_t lowHigh = low / 10'000;
    const std::uint32_t lowLow = low % 10'000;
    writeTwoDigits(out + 7, lowHigh / 100);
    writeTwoDigits(out + 9, lowHigh % 100);
    writeTwoDigits(out + 11, lowLow / 100);
    writeTwoDigits(out + 13, lowLow % 100);
}

// The digits of significantDigits by exact integer arithmetic, several times faster than
// to_chars with a precision (the slowest step of printing a coordinate). The value is
// mantissa / 2^shift; times 10^k it is rounded half to even, as to_chars rounds. Covers
// magnitudes from 1e-4 to below 1e15; 0 outside them.
int significantDigitsExact(double magnitude, char* digits, int& exponent)
{
    constexpr std::uint64_t least15 = 100'000'000'000'000;  // 10^14
    constexpr std::uint64_t beyond15 = 10 * least15;
    if (!(magnitude >= 1e-4 && magnitude < 1e15))
        return 0;
    // A normal double: (2^52 + fraction bits) / 2^shift.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biasedExponent = static_cast<int>(bits >> 52);
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - biasedExponent;  // from 4 to 66 in this range
    const Wide lowBits = (Wide{1} << shift) - 1;

    // log10(2) ~ 78913 / 2^18: the decimal exponent, or one less.
    int k = 14 - (((biasedExponent - 1023) * 78913) >> 18);
    std::uint64_t quotient = 0;
    Wide remainder = 0;
    for (;;) {
        if (k < 0 || k > 19)
            return 0;
        const Wide scaled = Wide{mantissa} * powersOfTen[static_cast<std::size_t>(k)];  // < 2^117
        const Wide whole = scaled >> shift;
        if (whole >= beyond15) {
            --k;
            continue;
        }
        if (whole < least15) {
            ++k;
            continue;
        }
        quotient = static_cast<std::uint64_t>(whole);
        remainder = scaled & lowBits;
        break;
    }
    const Wide half = Wide{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0))
        ++quotient;
    if (quotient == beyond15) {
        quotient = least15;
        --k;
    }
    exponent = 14 - k;
    writeFifteenDigits(digits, quotient);
    int count = 15;
    while (count > 1 && digits[count - 1] == '0')
        --count;
    return count;
}
#else
int significantDigitsExact(double, char*, int&)
{
    return 0;
}
#endif

// A finite, non-zero value that is no whole number below 10^15, rounded to 15 digits. Kept
// out of line so that zeros and whole numbers, the most printed, stay cheap.
[[gnu::noinline]] char* writeRoundedNumber(char* out, double value)
{
    char digits[16];
    int exponent = 0;
    int count = significantDigitsExact(std::fabs(value), digits, exponent);
    if (count == 0)
        count = significantDigits(std::fabs(value), digits, exponent);

    if (value < 0)
        *out++ = '-';
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy_n(digits, count, out);
    }
    const int integerDigits = exponent + 1;
    if (count <= integerDigits) {
        out = std::copy_n(digits, count, out);
        return std::fill_n(out, integerDigits - count, '0');
    }
    out = std::copy_n(digits, integerDigits, out);
    *out++ = '.';
    return std::copy_n(digits + integerDigits, count - integerDigits, out);
}

}  // namespace

char* writeNumberText(char* out, double value)
{
    if (!std::isfinite(value) || value == 0) {
        *out = '0';
        return out + 1;
    }
    // Whole numbers below 10^15 (speeds, courses, altitudes, colours) have at most 15
    // digits and print exactly as integers, without the rounding.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return std::to_chars(out, out + 16, static_cast<long long>(value)).ptr;
    return writeRoundedNumber(out, value);
}

std::string numberText(double value)
{
    char buffer[maxNumberTextLength];
    return std::string(buffer, writeNumberText(buffer, value));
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
