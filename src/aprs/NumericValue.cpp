// Number reading for packet text, independent of the process locale: "52.5" is 52.5
// under a German desktop too. The common short forms are read inline (NumericValue.h).

#include "aprs/NumericValue.h"

#include "aprs/Decoder.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// from_chars reports a result outside the double range without a value; decide from
// the decimal exponent whether it was too large or too small.
double outOfRangeValue(std::string_view mantissa, long long exponent)
{
    long long magnitude = 0;
    const auto point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const auto firstSignificant = whole.find_first_not_of('0');
    if (firstSignificant != std::string_view::npos) {
        magnitude = static_cast<long long>(whole.size() - firstSignificant) - 1;
    } else if (point != std::string_view::npos) {
        const std::string_view fraction = mantissa.substr(point + 1);
        const auto firstNonZero = fraction.find_first_not_of('0');
        magnitude = -static_cast<long long>(firstNonZero == std::string_view::npos ? fraction.size()
                                                                                   : firstNonZero) -
                    1;
    }
    return magnitude + exponent > 0 ? std::numeric_limits<double>::max() : 0.0;
}

}  // namespace

double numericValueOfAnyForm(std::string_view text)
{
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size && text[i] == ' ')
        ++i;

    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < size && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < size && text[i] == '.') {
        ++i;
        while (i < size && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    const std::size_t mantissaEnd = i;

    // An exponent counts only with at least one digit: "5e" is 5.
    long long exponent = 0;
    std::size_t end = mantissaEnd;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < size && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        if (j < size && isDigit(text[j])) {
            while (j < size && isDigit(text[j])) {
                if (exponent < 1'000'000'000)
                    exponent = exponent * 10 + (text[j] - '0');
                ++j;
            }
            if (negativeExponent)
                exponent = -exponent;
            end = j;
        }
    }

    double value = 0;
    const char* first = text.data() + mantissaStart;
    const auto result =
        std::from_chars(first, text.data() + end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = outOfRangeValue(text.substr(mantissaStart, mantissaEnd - mantissaStart), exponent);
    else if (result.ec != std::errc{})
        value = 0;
    return negative ? -value : value;
}
