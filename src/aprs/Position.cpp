// Positions ("!", "=", "/", "@"), objects (";"), items (")") and the weather values after
// the "_" symbol, from the APRS Protocol Reference 1.0.1, chapters 8, 11 and 12; compressed
// positions are read in Compressed.cpp. Coordinates are read by column, so position
// ambiguity (blanks for digits) and degree texts of any width pass.

#include "aprs/Decoder.h"

#include "aprs/DecodeError.h"
#include "aprs/TextSlice.h"

#include <cmath>
#include <cstdint>

using textSlice::at;
using textSlice::from;
using textSlice::take;

namespace {

std::string_view trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// A compressed position starts with its symbol table: "/", "\", an overlay letter or the
// "a" to "j" of an overlay digit; an uncompressed one with a latitude digit.
bool startsCompressed(char c)
{
    return c == '/' || c == '\\' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'j');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Two digit places of the minutes or hundredths: a blank (position ambiguity) is the digit
// 0 of its own place, so "5 " is 50. Any other text is read as a number.
double digitPlaces(std::string_view text)
{
    if (text.size() == 2 && (text[0] == ' ' || text[1] == ' ') &&
        (isDigit(text[0]) || text[0] == ' ') && (isDigit(text[1]) || text[1] == ' '))
        return (text[0] == ' ' ? 0 : text[0] - '0') * 10 + (text[1] == ' ' ? 0 : text[1] - '0');
    return numericValue(text);
}

// Whether every character before the hemisphere letter is a digit, a blank or the point.
bool coordinateCharacters(std::string_view text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (!(isDigit(text[i]) || text[i] == ' ' || text[i] == '.'))
            return false;
    return true;
}

}  // namespace

// A coordinate in the form nearly every station sends: degree and minute digits, a
// point, two decimals and the hemisphere ("4903.50N", "07201.75W"), read digit by digit.
// Any other text, with blanks for ambiguity or another number of decimals, takes the
// general reading, which gives the same values for this form.
std::optional<Decoder::PlainCoordinate> Decoder::readPlainCoordinate(std::string_view text)
{
    // At most 13 digits before the point, so that the degrees stay exact as a double.
    const std::size_t size = text.size();
    if (size < 6 || size > 17 || text[size - 4] != '.')
        return std::nullopt;
    const auto digit = [](char c) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(c)) - '0';
    };
    const char* const point = text.data() + size - 4;
    // Every character is checked; one test at the end costs less than a branch a digit.
    bool nonDigit = false;
    std::uint64_t degrees = 0;
    for (const char* p = text.data(); p != point - 2; ++p) {
        nonDigit |= digit(*p) > 9;
        degrees = degrees * 10 + digit(*p);
    }
    for (const char* p : {point - 2, point - 1, point + 1, point + 2})
        nonDigit |= digit(*p) > 9;
    if (nonDigit)
        return std::nullopt;
    return PlainCoordinate{degrees, digit(point[-2]) * 10 + digit(point[-1]),
                           digit(point[1]) * 10 + digit(point[2])};
}

// Whether a coordinate text read as one number is above 0: a report whose coordinates are
// not is no position report.
bool Decoder::positiveCoordinateText(std::string_view text,
                                     const std::optional<PlainCoordinate>& plain)
{
    if (plain)
        return plain->degrees != 0 || plain->minutes != 0 || plain->hundredths != 0;
    return numericValue(text) > 0;
}

// Writes hasPosition, the coordinates, symbolTable, symbolCode, course, speed, altitude
// and the weather texts.
bool Decoder::decodePosition(std::string_view info)
{
    bool found = false;
    if (const DecodeError* error = readPosition(info, found)) {
        tracePositionError(*error);
        return false;
    }
    return found;
}

const DecodeError* Decoder::readPosition(std::string_view info, bool& found)
{
    fields_.hasPosition = false;
    found = false;

    // The 7-character timestamp of "/" and "@" reports is skipped unread. `body` is the
    // report from its second column on: body[i] is column i + 2.
    const bool timestamped = !info.empty() && (info.front() == '@' || info.front() == '/');
    const std::string_view body = from(info, timestamped ? 8 : 1);
    if (startsCompressed(at(body, 0))) {
        found = readCompressedPosition(body);
        return nullptr;
    }

    const std::string_view latitudeText = take(body, 0, 8);
    const std::string_view symbolTable = take(body, 8, 1);
    const std::string_view longitudeText = take(body, 9, 9);
    const std::string_view symbolCode = take(body, 18, 1);

    if (symbolCode != "_") {
        std::size_t commentStart = 19;
        if (at(body, 22) == '/') {
            fields_.course = numericValue(take(body, 19, 3));
            fields_.speed = numericValue(take(body, 23, 3));
            commentStart = 26;
        }
        fields_.comment.append(from(body, commentStart));
        // The altitude in its fixed column; elsewhere in the comment when it is not there.
        if (take(body, 26, 3) == "/A=") {
            fields_.altitude = numericValue(take(body, 29, 6));
            fields_.comment.erase(26 - commentStart, 9);
        } else if (fields_.comment.size() >= 9) {
            readAltitudeInComment();
        }
    } else {
        const std::string_view weather = from(body, 18);
        decodeWeather(weather);
        readWeatherComment(from(weather, at(weather, 4) == '/' ? 8 : 1));
    }

    const auto plainLatitude = readPlainCoordinate(latitudeText);
    const auto plainLongitude = readPlainCoordinate(longitudeText);
    if (!(positiveCoordinateText(latitudeText, plainLatitude) &&
          positiveCoordinateText(longitudeText, plainLongitude)))
        return nullptr;

    Coordinate latitude;
    Coordinate longitude;
    if (const DecodeError* error = readCoordinate(latitudeText, plainLatitude, latitude))
        return error;
    fields_.latDegrees = latitude.degrees;
    fields_.symbolTable.assign(symbolTable);
    if (const DecodeError* error = readCoordinate(longitudeText, plainLongitude, longitude))
        return error;
    fields_.lonDegrees = longitude.degrees;
    fields_.symbolCode.assign(symbolCode);
    if (fields_.comment.size() >= 5)
        applyDao();

    fields_.hasPosition = positionFound(latitude, longitude);
    found = fields_.hasPosition;
    return nullptr;
}

// Writes hasPosition and, when a position is found, stationName (the object's name),
// the coordinates, symbolTable and symbolCode.
bool Decoder::decodeObject(std::string_view info)
{
    bool found = false;
    if (const DecodeError* error = readObject(info, found)) {
        tracePositionError(*error);
        return false;
    }
    return found;
}

const DecodeError* Decoder::readObject(std::string_view info, bool& found)
{
    fields_.hasPosition = false;
    found = false;

    // An object's name fills nine columns and its timestamp seven; an item's name is 3 to 9
    // characters ended by its state, and no timestamp follows.
    std::string_view name;
    char state = 0;
    std::size_t positionStart = 0;
    if (at(info, 0) == ')') {
        fields_.isItem = true;
        const auto end = info.find_first_of("!_", 1);
        if (end == std::string_view::npos || end < 4 || end > 10)
            return nullptr;
        name = info.substr(1, end - 1);
        state = info[end];
        positionStart = end + 1;
    } else {
        state = at(info, 10);
        if (state != '*' && state != '_')
            return &decodeErrors::invalidObjectState;
        name = take(info, 1, 9);
        positionStart = 18;
    }
    fields_.killed = state == '_';

    const std::string_view position = from(info, positionStart);
    if (startsCompressed(at(position, 0))) {
        found = readCompressedPosition(position);
        if (found)
            fields_.stationName.assign(trimBlanks(name));
        return nullptr;
    }

    const std::string_view latitudeText = take(position, 0, 8);
    const std::string_view symbolTable = take(position, 8, 1);
    const std::string_view longitudeText = take(position, 9, 9);
    const std::string_view symbolCode = take(position, 18, 1);
    // Course and speed are not read for objects, but they are no words of the object either.
    fields_.comment.append(from(position, at(position, 22) == '/' ? 26 : 19));
    if (fields_.comment.size() >= 9)
        readAltitudeInComment();

    const auto plainLatitude = readPlainCoordinate(latitudeText);
    const auto plainLongitude = readPlainCoordinate(longitudeText);
    if (!(positiveCoordinateText(latitudeText, plainLatitude) &&
          positiveCoordinateText(longitudeText, plainLongitude)))
        return nullptr;

    fields_.stationName.assign(trimBlanks(name));
    Coordinate latitude;
    Coordinate longitude;
    if (const DecodeError* error = readCoordinate(latitudeText, plainLatitude, latitude))
        return error;
    fields_.latDegrees = latitude.degrees;
    fields_.symbolTable.assign(symbolTable);
    if (const DecodeError* error = readCoordinate(longitudeText, plainLongitude, longitude))
        return error;
    fields_.lonDegrees = longitude.degrees;
    fields_.symbolCode.assign(symbolCode);
    if (fields_.comment.size() >= 5)
        applyDao();

    fields_.hasPosition = positionFound(latitude, longitude);
    found = fields_.hasPosition;
    return nullptr;
}

// A status text; a leading day-hour-minute timestamp ("092345z") is not part of it.
void Decoder::readStatus(std::string_view info)
{
    std::string_view text = from(info, 1);
    if (text.size() >= 7 && text[6] == 'z' &&
        text.substr(0, 6).find_first_not_of("0123456789") == std::string_view::npos)
        text.remove_prefix(7);
    fields_.comment.append(text);
}

// Writes windDirection, windSpeed and temperature as received; `weather` starts with "_".
void Decoder::decodeWeather(std::string_view weather)
{
    if (at(weather, 4) != '/')
        return;
    fields_.windDirection.assign(take(weather, 1, 3));
    fields_.windSpeed.assign(take(weather, 5, 3));
    const auto t = weather.find('t');
    if (t != std::string_view::npos)
        fields_.temperature.assign(take(weather, t + 1, 3));
}

std::optional<double> Decoder::parseCoordinate(std::string_view text)
{
    Coordinate coordinate;
    if (readCoordinate(text, coordinate))
        return std::nullopt;
    return coordinate.degrees;
}

// The degrees are whatever stands before the two minute digits, so 530.5W is 5 degrees
// 30 minutes; only two decimals of the minutes count. A blank stands for a digit the
// station left out (position ambiguity): 4903.5 N is 49 degrees 3.50 minutes.
const DecodeError* Decoder::readCoordinate(std::string_view text, Coordinate& out)
{
    return readCoordinate(text, readPlainCoordinate(text), out);
}

const DecodeError* Decoder::readCoordinate(std::string_view text,
                                           const std::optional<PlainCoordinate>& plain,
                                           Coordinate& out)
{
    out = Coordinate{};
    if (text.empty())
        return &decodeErrors::emptyCoordinate;

    const char hemisphere = text.back();
    double* degreesField = nullptr;
    double* minutesField = nullptr;
    double* secondsField = nullptr;
    switch (hemisphere) {
    case 'N':
    case 'S':
        degreesField = &fields_.latDegrees;
        minutesField = &fields_.latMinutes;
        secondsField = &fields_.latSeconds;
        break;
    case 'E':
    case 'W':
        degreesField = &fields_.lonDegrees;
        minutesField = &fields_.lonMinutes;
        secondsField = &fields_.lonSeconds;
        break;
    default:
        return nullptr;
    }

    double degrees = 0;
    double minutes = 0;
    double seconds = 0;
    if (plain) {
        degrees = static_cast<double>(plain->degrees);
        minutes = plain->minutes;
        seconds = static_cast<double>(plain->hundredths) * 60 / 100;
    } else {
        // Without a point, or with it in column 1 or 2, there is no room for the minutes.
        const auto point = text.find('.');
        if (point == std::string_view::npos || point < 2)
            return &decodeErrors::invalidTextPosition;
        degrees = numericValue(text.substr(0, point - 2));
        minutes = digitPlaces(take(text, point - 2, 2));
        seconds = digitPlaces(take(text, point + 1, 2)) * 60 / 100;
        // A sign among the minute digits is garbage, not a direction.
        if (minutes < 0 || seconds < 0)
            return &decodeErrors::signedMinutes;
        if (!coordinateCharacters(text))
            return &decodeErrors::invalidCoordinateCharacter;
        minutes += 0.0;  // turns a "-0" into +0
        seconds += 0.0;
    }
    if (hemisphere == 'S' || hemisphere == 'W')
        degrees = -degrees;  // 0 becomes -0, which keeps the hemisphere

    *degreesField = degrees;
    *minutesField = minutes;
    *secondsField = seconds;
    out = Coordinate{degrees, hemisphere};
    return nullptr;
}

// A position needs a latitude text that names N or S and a longitude text that names
// E or W; 0 whole degrees are a real place, but the all-zero position is a receiver
// without a fix. A place beyond the poles or the date line is a corrupt packet, not a
// station to put on a map.
bool Decoder::positionFound(const Coordinate& latitude, const Coordinate& longitude) const
{
    const bool latitudeNamed = latitude.hemisphere == 'N' || latitude.hemisphere == 'S';
    const bool longitudeNamed = longitude.hemisphere == 'E' || longitude.hemisphere == 'W';
    if (!latitudeNamed || !longitudeNamed)
        return false;
    const double latitudeValue =
        DecimalDegrees(fields_.latDegrees, fields_.latMinutes, fields_.latSeconds);
    const double longitudeValue =
        DecimalDegrees(fields_.lonDegrees, fields_.lonMinutes, fields_.lonSeconds);
    if (std::fabs(latitudeValue) > 90 || std::fabs(longitudeValue) > 180)
        return false;
    return latitudeValue != 0 || longitudeValue != 0;
}
