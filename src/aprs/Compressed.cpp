// Compressed positions (APRS Protocol Reference 1.0.1, chapter 9): the symbol table, four
// base-91 bytes of latitude, four of longitude, the symbol code, then the "cs" bytes and the
// compression type. The cs bytes carry course and speed, a radio range ("{"), or the
// altitude when the type names a GGA fix; in a weather report they carry the wind. The
// table byte is "/", "\" or an overlay: "A" to "Z", or "a" to "j" for the digits 0 to 9.

#include "aprs/Decoder.h"

#include "aprs/TextSlice.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::size_t compressedBlockSize = 13;

// The value of a base-91 byte, or -1 for a byte outside "!" to "{".
int base91(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code >= 33 && code <= 123 ? code - 33 : -1;
}

// Four base-91 bytes as one number; -1 when one of them is out of range.
std::int64_t base91Number(std::string_view four)
{
    std::int64_t value = 0;
    for (const char c : four) {
        const int digit = base91(c);
        if (digit < 0)
            return -1;
        value = value * 91 + digit;
    }
    return value;
}

// Whole degrees (carrying the sign, -0 included), whole minutes and seconds.
void writeDegrees(double value, double& degrees, double& minutes, double& seconds)
{
    const double magnitude = std::fabs(value);
    const double whole = std::floor(magnitude);
    const double allMinutes = (magnitude - whole) * 60;
    minutes = std::floor(allMinutes);
    seconds = (allMinutes - minutes) * 60;
    degrees = value < 0 ? -whole : whole;
}

// Three digits with leading zeros, as an uncompressed weather report writes them.
void assignThreeDigits(std::string& text, double value)
{
    const long rounded = std::lround(std::fmin(std::fmax(value, 0.0), 999.0));
    char buffer[4] = {'0', '0', '0', '\0'};
    char digits[4];
    const auto result = std::to_chars(digits, digits + sizeof digits, rounded);
    const auto length = static_cast<std::size_t>(result.ptr - digits);
    for (std::size_t i = 0; i < length; ++i)
        buffer[3 - length + i] = digits[i];
    text.assign(buffer, 3);
}

}  // namespace

bool Decoder::readCompressedPosition(std::string_view block)
{
    fields_.hasPosition = false;
    if (block.size() < compressedBlockSize)
        return false;
    const std::int64_t latitudeNumber = base91Number(block.substr(1, 4));
    const std::int64_t longitudeNumber = base91Number(block.substr(5, 4));
    if (latitudeNumber < 0 || longitudeNumber < 0)
        return false;
    const double latitude = 90 - static_cast<double>(latitudeNumber) / 380926;
    const double longitude = -180 + static_cast<double>(longitudeNumber) / 190463;
    if (std::fabs(latitude) > 90 || std::fabs(longitude) > 180)
        return false;

    char table = block[0];
    if (table >= 'a' && table <= 'j')
        table = static_cast<char>('0' + (table - 'a'));
    fields_.symbolTable.assign(1, table);
    const char symbol = block[9];
    fields_.symbolCode.assign(1, symbol);
    writeDegrees(latitude, fields_.latDegrees, fields_.latMinutes, fields_.latSeconds);
    writeDegrees(longitude, fields_.lonDegrees, fields_.lonMinutes, fields_.lonSeconds);

    // A blank c byte: the cs bytes carry nothing.
    const char c = block[10];
    const int cValue = base91(c);
    const int sValue = base91(block[11]);
    const int typeValue = base91(block[12]);
    double course = 0;
    double speed = 0;
    bool motion = false;
    if (c != ' ' && cValue >= 0 && sValue >= 0) {
        if (typeValue >= 0 && ((typeValue >> 3) & 3) == 2) {
            fields_.altitude = std::pow(1.002, cValue * 91 + sValue);
        } else if (c == '{') {
            fields_.radioRange = 2 * std::pow(1.08, sValue);
        } else if (c <= 'z') {
            course = cValue * 4;
            speed = std::pow(1.08, sValue) - 1;
            motion = true;
        }
    }

    const std::string_view rest = textSlice::from(block, compressedBlockSize);
    if (symbol == '_') {
        if (motion) {
            assignThreeDigits(fields_.windDirection, course);
            assignThreeDigits(fields_.windSpeed, speed);
        }
        const auto t = rest.find('t');
        if (t != std::string_view::npos)
            fields_.temperature.assign(textSlice::take(rest, t + 1, 3));
        readWeatherComment(rest);
    } else {
        fields_.course = course;
        fields_.speed = speed;
        fields_.comment.append(rest);
        readAltitudeInComment();
    }

    const Coordinate latitudeRead{fields_.latDegrees, latitude < 0 ? 'S' : 'N'};
    const Coordinate longitudeRead{fields_.lonDegrees, longitude < 0 ? 'W' : 'E'};
    fields_.hasPosition = positionFound(latitudeRead, longitudeRead);
    return fields_.hasPosition;
}
