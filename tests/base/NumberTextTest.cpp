#include "base/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct NumberCase {
    double value;
    const char* text;
};

TEST(NumberTextTest, ShortestTextWithFifteenSignificantDigits)
{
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
    EXPECT_EQ(largest.find_first_not_of('0', 15), std::string::npos);

    const std::string smallest = numberText(-std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(smallest.substr(0, 3), "-0.");
    EXPECT_EQ(smallest.substr(smallest.size() - 15), "494065645841247");
    EXPECT_EQ(smallest.find_first_not_of('0', 3), smallest.size() - 15);
}

TEST(NumberTextTest, WholeNumbersRoundHalvesAwayFromZero)
{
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
