// Mic-E positions ("'" and "`"), APRS Protocol Reference 1.0.1, chapter 10: the
// latitude and three flags travel in the destination callsign, longitude, speed and
// course in information bytes offset by 28, the altitude in base 91 before a "}".
// Copes with an SSID after the destination (skipped characters), the "K", "L" and "Z"
// ambiguity blanks, and speed and course bytes that carry an extra 800 knots / 400 degrees.

#include "aprs/Decoder.h"

#include "aprs/DecodeError.h"
#include "aprs/TextSlice.h"

#include <charconv>

namespace {

enum class Flag { none, southEast, northWest };

struct DestinationCharacter {
    char digit;  // appended to the digit text; 0 appends nothing
    Flag flag;
};

DestinationCharacter classify(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return {static_cast<char>(c), Flag::southEast};
    if (c >= 'A' && c <= 'J')
        return {static_cast<char>(c - 17), Flag::none};
    if (c == 'K')
        return {' ', Flag::none};
    if (c == 'L')
        return {' ', Flag::southEast};
    if (c >= 'M' && c <= 'Y')
        return {static_cast<char>(c - 32), Flag::northWest};
    if (c == 'Z')
        return {' ', Flag::northWest};
    return {0, Flag::none};
}

int floorDivide(int value, int divisor)
{
    const int quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

void appendInteger(std::string& text, int value, int minimumDigits)
{
    if (value >= 0 && value < 100 && minimumDigits <= 2) {  // nearly every value
        if (value >= 10 || minimumDigits == 2)
            text += static_cast<char>('0' + value / 10);
        text += static_cast<char>('0' + value % 10);
        return;
    }
    if (value < 0) {
        text += '-';
        value = -value;
    }
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    for (auto width = result.ptr - buffer; width < minimumDigits; ++width)
        text += '0';
    text.append(buffer, result.ptr);
}

// The two bytes some radios put at the end of a Mic-E comment that starts with "`" or "'"
// to name themselves (Yaesu, Byonics, SCS, Anytone and others).
bool endsWithRadioType(std::string_view comment)
{
    static constexpr std::string_view types[] = {"_ ", "_\"", "_#", "_$", "_%", "_)", "_(",
                                                 "_0", "_1",  "_2", "_3", "_4", "_5", "|3",
                                                 "|4", ":4",  ":8", " X", "(5", "(8", "*v"};
    if (comment.size() < 2)
        return false;
    const std::string_view last = comment.substr(comment.size() - 2);
    for (const std::string_view type : types)
        if (last == type)
            return true;
    return false;
}

// Takes the radio's type bytes off a Mic-E comment: a first byte ">" or "]" (Kenwood, with
// "=" or "^" at the end for later models), or "`" or "'" with a known pair at the end.
void removeRadioType(std::string& comment)
{
    if (comment.empty())
        return;
    const char first = comment.front();
    if (first == '>' || first == ']') {
        comment.erase(0, 1);
        if (!comment.empty() && (comment.back() == '=' || comment.back() == '^'))
            comment.pop_back();
    } else if (first == '`' || first == '\'') {
        comment.erase(0, 1);
        if (endsWithRadioType(comment))
            comment.erase(comment.size() - 2);
    }
}

}  // namespace

// Writes hasPosition, the coordinates, speed, course, altitude, the map's micESymbolCode
// and micESymbolTable, and the comment; the message bits are not read.
const DecodeError* Decoder::readMicE(std::string_view info, bool& found)
{
    fields_.hasPosition = false;
    found = false;

    std::string_view destination = fields_.destinationPath;
    destination = destination.substr(0, destination.find(','));

    char latitudeHemisphere = 0;
    char longitudeHemisphere = 0;
    int longitudeOffset = 0;
    // The latitude text is the digits and the hemisphere with a point after the fourth
    // character, or at the end of a shorter text.
    latitudeText_.clear();
    const auto appendToLatitude = [this](char c) {
        if (latitudeText_.size() == 4)
            latitudeText_ += '.';
        latitudeText_ += c;
    };
    for (std::size_t i = 0; i < destination.size(); ++i) {
        const DestinationCharacter character = classify(static_cast<unsigned char>(destination[i]));
        if (character.digit != 0)
            appendToLatitude(character.digit);
        if (character.flag == Flag::none)
            continue;
        const bool southEast = character.flag == Flag::southEast;
        if (i == 3)
            latitudeHemisphere = southEast ? 'S' : 'N';
        else if (i == 4)
            longitudeOffset = southEast ? 0 : 100;
        else if (i == 5)
            longitudeHemisphere = southEast ? 'E' : 'W';
    }
    if (latitudeHemisphere != 0)
        appendToLatitude(latitudeHemisphere);
    if (latitudeText_.size() <= 4)
        latitudeText_ += '.';

    Coordinate latitude;
    if (const DecodeError* error = readCoordinate(latitudeText_, latitude))
        return error;

    if (info.size() < 4)
        return &decodeErrors::missingCharacter;
    const auto code = [info](std::size_t index) {
        return static_cast<unsigned char>(info[index]) - 28;
    };

    int degrees = code(1) + longitudeOffset;
    if (degrees >= 180 && degrees <= 189)
        degrees -= 80;
    if (degrees >= 190 && degrees <= 199)
        degrees -= 190;
    int minutes = code(2);
    if (minutes >= 60)
        minutes -= 60;
    const int hundredths = code(3);

    longitudeText_.clear();
    appendInteger(longitudeText_, degrees, 1);
    appendInteger(longitudeText_, minutes, 2);
    longitudeText_ += '.';
    appendInteger(longitudeText_, hundredths, 1);
    if (longitudeHemisphere != 0)
        longitudeText_ += longitudeHemisphere;

    Coordinate longitude;
    if (const DecodeError* error = readCoordinate(longitudeText_, longitude))
        return error;

    if (info.size() < 7)
        return &decodeErrors::missingCharacter;
    int speed = code(4) * 10 + floorDivide(code(5), 10);
    int course = (code(5) % 10) * 100 + code(6);
    if (speed >= 800)
        speed -= 800;
    if (course >= 400)
        course -= 400;
    fields_.speed = speed;
    fields_.course = course;
    // Information field positions 8 and 9 (1-based): the symbol code, then its table.
    if (info.size() >= 9) {
        fields_.micESymbolCode.assign(1, info[7]);
        fields_.micESymbolTable.assign(1, info[8]);
    }

    // Metres above -10000 in base 91; 32-bit arithmetic so that balloons above 22 km
    // keep their altitude.
    const std::string_view rest = textSlice::from(info, 9);
    fields_.comment.append(rest);
    const auto brace = rest.find('}');
    if (brace != std::string_view::npos && brace >= 3) {
        fields_.comment.erase(brace - 3, 4);
        const auto digit = [rest](std::size_t index) {
            return static_cast<std::int32_t>(static_cast<unsigned char>(rest[index])) - 33;
        };
        const std::int32_t metres =
            digit(brace - 3) * 8281 + digit(brace - 2) * 91 + digit(brace - 1) - 10000;
        fields_.altitude = metres * 3.28083991666667;
    }
    removeRadioType(fields_.comment);
    // An altitude written in the comment is the station's own word and wins.
    if (fields_.comment.size() >= 9)
        readAltitudeInComment();
    if (fields_.comment.size() >= 5)
        applyDao();

    fields_.hasPosition = positionFound(latitude, longitude);
    found = fields_.hasPosition;
    return nullptr;
}
