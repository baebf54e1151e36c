// What may stand anywhere in a comment: the altitude "/A=" with six digits (feet, "-" allowed
// first), and the DAO extension of APRS 1.2, "!Wxy!" with a thousandth of a minute of
// latitude and longitude as digits (blank for none) or "!wxy!" with a ninety-first of a
// hundredth of a minute as base-91 bytes. Each is taken out of the comment once read; text
// that only looks like one ("/A=12ab56", "!W1A!") stays comment.

#include "aprs/Decoder.h"

#include "aprs/TextSlice.h"

#include <array>
#include <cstdint>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAltitude(std::string_view digits)
{
    if (digits.size() != 6 || !(isDigit(digits[0]) || digits[0] == '-'))
        return false;
    for (std::size_t i = 1; i < digits.size(); ++i)
        if (!isDigit(digits[i]))
            return false;
    return true;
}

// Thousandths of a minute from a digit or a blank.
bool readableDao(char c, double& minutes)
{
    if (c == ' ') {
        minutes = 0;
        return true;
    }
    if (!isDigit(c))
        return false;
    minutes = (c - '0') * 0.001;
    return true;
}

bool base91Dao(char c, double& minutes)
{
    const auto code = static_cast<unsigned char>(c);
    if (code < 33 || code > 123)
        return false;
    minutes = (code - 33) / 91.0 * 0.01;
    return true;
}

// Weather values that follow the wind, by letter the width of their value: gust,
// temperature, rain (last hour, 24 hours, since midnight), humidity, pressure, luminosity,
// snow, raw rain counter. Weather reports are frequent: these are tables, not branches.
constexpr std::array<std::uint8_t, 256> weatherValueWidths = [] {
    std::array<std::uint8_t, 256> widths{};
    for (const char letter : {'c', 's', 'g', 't', 'r', 'p', 'P', 'L', 'l', '#'})
        widths[static_cast<unsigned char>(letter)] = 3;
    widths['h'] = 2;
    widths['b'] = 5;
    return widths;
}();

constexpr std::array<bool, 256> weatherValueCharacters = [] {
    std::array<bool, 256> characters{};
    for (int c = '0'; c <= '9'; ++c)
        characters[static_cast<std::size_t>(c)] = true;
    for (const char c : {' ', '.', '-'})
        characters[static_cast<unsigned char>(c)] = true;
    return characters;
}();

}  // namespace

bool Decoder::readAltitudeInComment()
{
    std::string& comment = fields_.comment;
    for (auto at = comment.find("/A="); at != std::string::npos; at = comment.find("/A=", at + 1)) {
        const std::string_view digits = textSlice::take(comment, at + 3, 6);
        if (!isAltitude(digits))
            continue;
        fields_.altitude = numericValue(digits);
        comment.erase(at, 9);
        return true;
    }
    return false;
}

void Decoder::applyDao()
{
    std::string& comment = fields_.comment;
    for (auto bang = comment.find('!'); bang != std::string::npos && bang + 4 < comment.size();
         bang = comment.find('!', bang + 1)) {
        if (comment[bang + 4] != '!')
            continue;
        const char datum = comment[bang + 1];
        double latitudeMinutes = 0;
        double longitudeMinutes = 0;
        bool valid = false;
        if (datum >= 'A' && datum <= 'Z')
            valid = readableDao(comment[bang + 2], latitudeMinutes) &&
                    readableDao(comment[bang + 3], longitudeMinutes);
        else if (datum >= 'a' && datum <= 'z')
            valid = base91Dao(comment[bang + 2], latitudeMinutes) &&
                    base91Dao(comment[bang + 3], longitudeMinutes);
        if (!valid)
            continue;
        // The extra digits lie below the hundredths, so the seconds stay below 60.
        fields_.latSeconds += latitudeMinutes * 60;
        fields_.lonSeconds += longitudeMinutes * 60;
        comment.erase(bang, 5);
        return;
    }
}

void Decoder::readWeatherComment(std::string_view elements)
{
    const auto* p = reinterpret_cast<const unsigned char*>(elements.data());
    const auto* const end = p + elements.size();
    while (p != end) {
        const std::size_t width = weatherValueWidths[*p];
        if (width == 0 || static_cast<std::size_t>(end - p) <= width)
            break;
        bool value = true;
        for (std::size_t j = 1; j <= width; ++j)
            value &= weatherValueCharacters[p[j]];
        if (!value)
            break;
        p += 1 + width;
    }
    fields_.comment.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
}
