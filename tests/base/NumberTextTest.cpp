/*
 * Checks the two ways a double becomes plain decimal text: numberText and writeNumberText keep at
 * most 15 significant digits, wholeNumberText none after the point. Fixed tables pin the rounding,
 * the signs and the zero shown for NaN. A seeded random run then compares the digits with those of
 * std::to_chars, and the extreme magnitudes settle how much room a buffer needs.
 */
#include "base/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct NumberCase {
    double value;
    const char* text;
};

TEST(NumberTextTest, ShortestTextWithFifteenSignificantDigits)
{
    // Sums such as 0.1 + 0.2 lose their binary noise at the 15th digit, digits past it become
    // zeros in large numbers, and trailing zeros after the point are dropped. Negative zero has no
    // sign.
    const NumberCase cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {12, "12"},
        {12.5, "12.5"},
        {-12.5, "-12.5"},
        {200.0 / 9, "22.2222222222222"},
        {-200.0 / 9, "-22.2222222222222"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1e20, "100000000000000000000"},
        {-1e20, "-100000000000000000000"},
        {1e-7, "0.0000001"},
        {1.5e-10, "0.00000000015"},
        {123456789012345678.0, "123456789012346000"},
        {999999999999999.9, "1000000000000000"},
        {0.000123456789012345678, "0.000123456789012346"},
        {49.0583333333333, "49.0583333333333"},
        {-72.0291666666667, "-72.0291666666667"},
        {37969.5709143518, "37969.5709143518"},
        {65535, "65535"},
        // Exact ties at the 15th digit go to the even digit.
        {12345678901234.25, "12345678901234.2"},
        {12345678901234.75, "12345678901234.8"},
        {1234567890123.125, "1234567890123.12"},
        {1234567890123.375, "1234567890123.38"},
        {179.99999999999997, "180"},
        {-0.00012345678901234567, "-0.000123456789012346"},
        {8454016, "8454016"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
        {-std::numeric_limits<double>::infinity(), "0"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
}

TEST(NumberTextTest, ExtremeMagnitudesHaveNoExponent)
{
    const std::string largest = numberText(std::numeric_limits<double>::max());
    EXPECT_EQ(largest.size(), 309u);
    EXPECT_EQ(largest.substr(0, 15), "179769313486232");
    // Whatever follows the 15 significant digits is zero filling.
    EXPECT_EQ(largest.find_first_not_of('0', 15), std::string::npos);

    const std::string smallest = numberText(-std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(smallest.substr(0, 3), "-0.");
    // 4.94065645841247e-324 needs 323 zeros after the point before its 15 digits start.
    EXPECT_EQ(smallest.substr(smallest.size() - 15), "494065645841247");
    EXPECT_EQ(smallest.find_first_not_of('0', 3), smallest.size() - 15);
}

// The digits of the rounding that to_chars does with a precision of 15, read back as a
// number: two texts of at most 15 significant digits give the same double only when they
// hold the same digits.
double roundedByToChars(double value)
{
    char text[64];
    // One digit before the point and 14 after it make 15.
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14).ptr;
    double rounded = 0;
    std::from_chars(text, end, rounded);
    return rounded;
}

TEST(NumberTextTest, AgreesWithToCharsRoundingOverManyValues)
{
    std::mt19937_64 random(20261216);
    std::vector<double> values;
    for (int i = 0; i < 200000; ++i) {
        // Coordinates and times as the program prints them, values of every magnitude,
        // and binary fractions that make exact ties at the 15th digit.
        values.push_back(static_cast<double>(random() % 36000000) / 200000.0 - 90);
        // The shift by 11 leaves 53 bits, which a double holds exactly.
        values.push_back(
            std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 120)));
        // With the lowest bit set, a scaling by k binary places leaves exactly k decimals, the
        // last of them a 5.
        values.push_back(std::ldexp(static_cast<double>((random() >> 11) | 1),
                                    -static_cast<int>(random() % 12)));
        // The mask clears the sign and the lowest exponent bit; the exponent can then not be all
        // ones, so neither infinity nor NaN turns up.
        values.push_back(-std::bit_cast<double>(random() & 0x7fefffffffffffff));
    }
    char buffer[maxNumberTextLength];
    for (double value : values) {
        const std::string text = numberText(value);
        // The result of writeNumberText bounds the text, so no terminator is needed.
        ASSERT_EQ(std::string(buffer, writeNumberText(buffer, value)), text) << value;
        ASSERT_EQ(text.find_first_of("eE+"), std::string::npos) << text;
        // Zeros may end a whole number, but not a fraction.
        if (text.find('.') != std::string::npos) {
            ASSERT_NE(text.back(), '0') << text;
        }
        double printed = 0;
        std::from_chars(text.data(), text.data() + text.size(), printed);
        ASSERT_EQ(printed, roundedByToChars(value)) << text << " for " << value;
    }
}

TEST(NumberTextTest, LongestTextFitsTheStatedRoom)
{
    // The sign, the leading zero and point, 323 zeros and 15 digits make 341 characters; the
    // largest magnitude needs only 309 digits and a sign.
    EXPECT_EQ(numberText(-std::numeric_limits<double>::denorm_min()).size(), maxNumberTextLength);
    EXPECT_LT(numberText(-std::numeric_limits<double>::max()).size(), maxNumberTextLength);
}

TEST(NumberTextTest, WholeNumbersRoundHalvesAwayFromZero)
{
    // Halves go away from zero here, unlike the ties to even in numberText: 2.5 gives 3. A
    // negative value that rounds to zero loses its sign.
    const NumberCase cases[] = {
        {0, "0"},
        {0.5, "1"},
        {1.5, "2"},
        {2.5, "3"},
        {-0.5, "-1"},
        {-2.5, "-3"},
        {-0.4, "0"},
        {-0.0, "0"},
        {90.5, "91"},
        {1234.5, "1235"},
        {1234.49, "1234"},
        {359.9, "360"},
        {1e20, "100000000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(wholeNumberText(c.value), c.text) << "value " << c.value;
}

}  // namespace
