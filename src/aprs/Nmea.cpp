// Raw GPS sentences sent as APRS information ("$"), NMEA 0183: the position of
// $GPRMC, $GPGGA and $GPGLL. Fields are walked comma by comma from the seventh column,
// so the sentence name must be exactly six characters; RMC and GLL count only with status
// "A". A sentence may come without its "*hh" checksum; one that has it must match it and
// end there (trailing blanks aside).

#include "aprs/Decoder.h"

#include "aprs/DecodeError.h"
#include "aprs/TextSlice.h"

using textSlice::from;
using textSlice::take;

namespace {

// The text in front of the first comma; a text without one cannot hold the next field.
const DecodeError* beforeComma(std::string_view text, std::string_view& out)
{
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return &decodeErrors::missingComma;
    out = text.substr(0, comma);
    return nullptr;
}

// The text behind the first comma; the whole text when there is none.
std::string_view afterComma(std::string_view text)
{
    const auto comma = text.find(',');
    return comma == std::string_view::npos ? text : text.substr(comma + 1);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// False for a sentence whose checksum is present and wrong, or followed by more text.
bool checksumHolds(std::string_view sentence)
{
    const auto star = sentence.find('*');
    if (star == std::string_view::npos)
        return true;
    const std::string_view after = sentence.substr(star + 1);
    if (after.size() < 2 || after.substr(2).find_first_not_of(' ') != std::string_view::npos)
        return false;
    const int high = hexValue(after[0]);
    const int low = hexValue(after[1]);
    if (high < 0 || low < 0)
        return false;
    unsigned sum = 0;
    for (const char c : sentence.substr(1, star - 1))
        sum ^= static_cast<unsigned char>(c);
    return sum == static_cast<unsigned>(high * 16 + low);
}

}  // namespace

// Writes hasPosition and the coordinates.
const DecodeError* Decoder::readNmea(std::string_view info, bool& found)
{
    fields_.hasPosition = false;
    found = false;

    if (!checksumHolds(info))
        return nullptr;
    const std::string_view name = take(info, 0, 6);
    const std::string_view fieldsText = from(info, 7);
    const bool gll = name == "$GPGLL";
    std::string_view r;
    if (name == "$GPRMC") {
        const std::string_view t = afterComma(fieldsText);
        if (t.empty() || t.front() != 'A')
            return nullptr;
        r = from(t, 2);
    } else if (name == "$GPGGA") {
        r = afterComma(fieldsText);
    } else if (gll) {
        r = fieldsText;
    } else {
        return nullptr;
    }

    std::string_view latitude;
    if (const DecodeError* error = beforeComma(r, latitude))
        return error;
    const std::string_view u = afterComma(r);
    const std::string_view latitudeLetter = take(u, 0, 1);
    const std::string_view x = from(u, 2);
    std::string_view longitude;
    if (const DecodeError* error = beforeComma(x, longitude))
        return error;
    const std::string_view v = afterComma(x);
    const std::string_view longitudeLetter = take(v, 0, 1);
    if (gll) {
        const std::string_view z = afterComma(from(v, 2));
        if (z.empty() || z.front() != 'A')
            return nullptr;
    }

    latitudeText_.assign(latitude).append(latitudeLetter);
    longitudeText_.assign(longitude).append(longitudeLetter);
    Coordinate latitudeRead;
    Coordinate longitudeRead;
    if (const DecodeError* error = readCoordinate(latitudeText_, latitudeRead))
        return error;
    if (const DecodeError* error = readCoordinate(longitudeText_, longitudeRead))
        return error;

    // A GGA without a fix has empty coordinate fields: that is no position.
    fields_.hasPosition = positionFound(latitudeRead, longitudeRead);
    found = fields_.hasPosition;
    return nullptr;
}
