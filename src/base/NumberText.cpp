#include "base/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// "00" to "99", two characters a number.
constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The eight digits of `value` (below 10^8), leading zeros included, as characters in
// memory order, worked out side by side in one word: the two four-digit halves in 32-bit
// lanes, each split into two-digit quarters in 16-bit lanes, each split into digits in
// bytes. Divisions by 100 and by 10 are multiplications: x * 10486 >> 20 is x / 100 for x
// below 10^4, and x * 103 >> 10 is x / 10 for x below 100; neither carries into the next
// lane, and the masks drop what a shift brings in from the lane above.
std::uint64_t eightDigits(std::uint32_t value)
{
    const std::uint64_t halves = std::uint64_t{value / 10'000} | std::uint64_t{value % 10'000}
                                                                     << 32;
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000'007F'0000'007F;
    const std::uint64_t quarters = ((halves - 100 * hundreds) << 16) | hundreds;
    const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F'000F'000F'000F;
    std::uint64_t digits = (((quarters - 10 * tens) << 8) | tens) + 0x3030'3030'3030'3030;
    if constexpr (std::endian::native == std::endian::big)
        digits = __builtin_bswap64(digits);
    return digits;
}

// Writes the fifteen digits of `value` (below 10^15), leading zeros included, to out[1]
// to out[15]; out[0] is overwritten with a zero.
void writeFifteenDigits(char* out, std::uint64_t value)
{
    const std::uint64_t high = eightDigits(static_cast<std::uint32_t>(value / 100'000'000));
    const std::uint64_t low = eightDigits(static_cast<std::uint32_t>(value % 100'000'000));
    std::memcpy(out, &high, 8);
    std::memcpy(out + 8, &low, 8);
}

// The text of a magnitude that roundedToFifteenDigits covers. The digits are written in
// fixed 16-character pieces: `out` has room for far more, and fixed-size copies cost less
// than counted ones.
char* writeFifteenDigitNumber(char* out, std::uint64_t quotient, int exponent)
{
    // Zeros after the fifteen digits: 999999999999999.9 rounds to 10^15, a sixteenth digit.
    char buffer[33];
    std::memset(buffer, '0', sizeof buffer);
    writeFifteenDigits(buffer, quotient);
    const char* const digits = buffer + 1;
    int count = 15;  // the first digit is never 0
    while (digits[count - 1] == '0')
        --count;
    if (exponent < 0) {  // from -4 to -1: "0." and up to three zeros before the digits
        std::memcpy(out, "0.000", 5);
        out += 1 - exponent;
        std::memcpy(out, digits, 16);
        return out + count;
    }
    const int integerDigits = exponent + 1;  // the digits hold the zeros of a whole number
    std::memcpy(out, digits, 16);
    out += integerDigits;
    if (count <= integerDigits)
        return out;
    *out++ = '.';
    std::memcpy(out, digits + integerDigits, 16);
    return out + (count - integerDigits);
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

// Decimal powers as doubles, 10^-5 to 10^15: the first guess at a magnitude's decimal
// exponent. The negative ones are inexact, which costs at most one more step below.
constexpr std::array<double, 21> decimalPowers = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,
                                                  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                                  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// `magnitude` rounded to fifteen significant digits by exact integer arithmetic, several
// times faster than to_chars with a precision (the slowest step of printing a
// coordinate): the value is mantissa / 2^shift; times 10^k it is rounded half to even, as
// to_chars rounds. Gives the digits as an integer from 10^14 to below 10^15 and the
// decimal exponent of the first digit. Covers magnitudes from 1e-4 to below 1e15; false
// outside them.
bool roundedToFifteenDigits(double magnitude, std::uint64_t& digits, int& exponent)
{
    constexpr std::uint64_t least15 = 100'000'000'000'000;  // 10^14
    constexpr std::uint64_t beyond15 = 10 * least15;
    if (!(magnitude >= 1e-4 && magnitude < 1e15))
        return false;
    // A normal double: (2^52 + fraction bits) / 2^shift.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biasedExponent = static_cast<int>(bits >> 52);
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - biasedExponent;  // from 4 to 66 in this range

    // log10(2) ~ 78913 / 2^18 gives the decimal exponent or one less (-5 to 14); one
    // comparison settles which.
    int decimalExponent = ((biasedExponent - 1023) * 78913) >> 18;
    if (magnitude >= decimalPowers[static_cast<std::size_t>(decimalExponent + 6)])
        ++decimalExponent;
    int k = 14 - decimalExponent;
    Wide scaled = 0;
    std::uint64_t quotient = 0;
    for (;;) {
        if (k < 0 || k > 19)
            return false;
        scaled = Wide{mantissa} * powersOfTen[static_cast<std::size_t>(k)];  // < 2^117
        const Wide whole = scaled >> shift;
        if (whole >= beyond15) {
            --k;
        } else if (whole < least15) {
            ++k;
        } else {
            quotient = static_cast<std::uint64_t>(whole);
            break;
        }
    }
    // Half a unit added rounds halves up; an exact half (nothing left below the unit)
    // goes back down to the even digit.
    const Wide rounded = scaled + (Wide{1} << (shift - 1));
    quotient = static_cast<std::uint64_t>(rounded >> shift);
    if ((rounded & ((Wide{1} << shift) - 1)) == 0 && (quotient & 1) != 0)
        --quotient;
    if (quotient == beyond15) {
        quotient = least15;
        --k;
    }
    digits = quotient;
    exponent = 14 - k;
    return true;
}
#else
bool roundedToFifteenDigits(double, std::uint64_t&, int&)
{
    return false;
}

#endif

// A finite, non-zero value that is no whole number below 10^15, rounded to 15 digits. Kept
// out of line so that zeros and whole numbers, the most printed, stay cheap.
[[gnu::noinline]] char* writeRoundedNumber(char* out, double value)
{
    if (value < 0)
        *out++ = '-';
    std::uint64_t quotient = 0;
    int exponent = 0;
    if (roundedToFifteenDigits(std::fabs(value), quotient, exponent))
        return writeFifteenDigitNumber(out, quotient, exponent);

    char digits[16];
    const int count = significantDigits(std::fabs(value), digits, exponent);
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
    // Zero and the whole numbers below 1000 (speeds, courses) are the most printed.
    if (value >= 0 && value < 1000) {
        const auto whole = static_cast<std::uint32_t>(value);
        if (whole == value) {
            if (whole < 10) {
                *out = static_cast<char>('0' + whole);
                return out + 1;
            }
            if (whole >= 100)
                *out++ = static_cast<char>('0' + whole / 100);
            std::memcpy(out, digitPairs + 2 * (whole % 100), 2);
            return out + 2;
        }
    }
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
