#include "ozi/OziUpload.h"

#include "base/DateValue.h"
#include "intake/StationTable.h"
#include "ozi/OziApi.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

constexpr double feetPerMetre = 3.28083991666667;

// A number cell as a double; text that is not a number, or not finite, counts as 0.
double cellNumber(const StationTable& table, std::int32_t row, int column)
{
    const std::string& text = table.cell(row, column);
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand. Text
    // behind the number is ignored: " +12.5 ft" gives 12.5.
    while (begin != end && *begin == ' ')
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // from_chars reads "inf" and "nan" as valid numbers, hence the second test.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

// Whole number `value` (0 or more) with at least `width` digits.
void appendPadded(std::string& out, std::int64_t value, int width)
{
    // A 64-bit integer takes at most 20 characters, so to_chars cannot run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const int digits = static_cast<int>(result.ptr - buffer);
    // The width is a minimum: 7 with width 3 gives "007", while 1234 with width 2 stays "1234".
    out.append(width > digits ? static_cast<std::size_t>(width - digits) : 0, '0');
    out.append(buffer, result.ptr);
}

// Degrees and minutes rounded as one count of thousandths of a minute, so that
// 59.9996 minutes carries into the next degree instead of printing "60.000".
CoordinateField coordinateField(double value, int degreeWidth, char positive, char negative)
{
    // Beyond this a value is no coordinate; clamping keeps the arithmetic defined.
    constexpr double limit = 1e9;
    // Decided before rounding, so a latitude of -0.000001 prints zero digits with S.
    const char hemisphere = value >= 0 ? positive : negative;
    double magnitude = std::fabs(value);
    // The negated comparison is also true for NaN, which a plain "greater than" would let through
    // to llround.
    if (!(magnitude <= limit))
        magnitude = std::isnan(magnitude) ? 0 : limit;
    // A degree has 60000 thousandths of a minute. 48.2082 gives 2892492, which splits into 48
    // degrees and 12492 thousandths and prints as "4812.492".
    const std::int64_t thousandths = std::llround(magnitude * 60000.0);
    std::string digits;
    appendPadded(digits, thousandths / 60000, degreeWidth);
    const std::int64_t minuteThousandths = thousandths % 60000;
    appendPadded(digits, minuteThousandths / 1000, 2);
    digits += '.';
    appendPadded(digits, minuteThousandths % 1000, 3);
    return {digits, hemisphere};
}

void appendTwoDigits(std::string& out, int value)
{
    appendPadded(out, value, 2);
}

}  // namespace

CoordinateField latitudeField(double latitude)
{
    return coordinateField(latitude, 2, 'N', 'S');
}

CoordinateField longitudeField(double longitude)
{
    return coordinateField(longitude, 3, 'E', 'W');
}

namespace {

// ddmm.mmm,N,dddmm.mmm,E as both sentences carry it.
void appendPosition(std::string& out, const CoordinateField& latitude,
                    const CoordinateField& longitude)
{
    out += latitude.digits;
    out += ',';
    out += latitude.hemisphere;
    out += ',';
    out += longitude.digits;
    out += ',';
    out += longitude.hemisphere;
}

}  // namespace

std::string altitudeMetresField(double altitudeFeet)
{
    // Keeps the hundredths below within 64 bits, outside which llround has no defined result.
    constexpr double limit = 1e12;
    double metres = std::isfinite(altitudeFeet) ? altitudeFeet / feetPerMetre : 0;
    if (std::fabs(metres) > limit)
        metres = metres < 0 ? -limit : limit;
    // Rounded to hundredths first, so that -0.001 prints as 00000.00, not "-00000.00".
    const std::int64_t hundredths = std::llround(metres * 100.0);
    std::string text;
    // The sign is written apart, so the padding counts digits only: -10 feet is -3.048 metres,
    // -305 hundredths, and prints as "-00003.05".
    if (hundredths < 0)
        text += '-';
    const std::int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    appendPadded(text, magnitude / 100, 5);
    text += '.';
    appendPadded(text, magnitude % 100, 2);
    return text;
}

// Time and date both come from the DateSerial cell. Day 7, month 3 and year 2024 give the date
// field "070324".
std::string gprmcSentence(const StationTable& table, std::int32_t row)
{
    const CoordinateField latitude = latitudeField(cellNumber(table, row, StationColumn::Latitude));
    const CoordinateField longitude =
        longitudeField(cellNumber(table, row, StationColumn::Longitude));
    const CivilTime time = civilFromDateValue(cellNumber(table, row, StationColumn::DateSerial));

    std::string sentence = "$GPRMC,";
    appendTwoDigits(sentence, time.hour);
    appendTwoDigits(sentence, time.minute);
    appendTwoDigits(sentence, time.second);
    // The status is fixed at A, which means valid in NMEA 0183, whatever the row holds.
    sentence += ".000,A,";
    appendPosition(sentence, latitude, longitude);
    sentence += ',';
    // Speed and heading bypass cellNumber, so their cells must already hold text that fits a
    // sentence field.
    sentence += table.cell(row, StationColumn::Speed);
    sentence += ',';
    sentence += table.cell(row, StationColumn::Heading);
    sentence += ',';
    appendTwoDigits(sentence, time.day);
    appendTwoDigits(sentence, time.month);
    appendTwoDigits(sentence, time.year % 100);
    sentence += ",,\r\n";
    return sentence;
}

std::string gpggaSentence(const StationTable& table, std::int32_t row)
{
    const CoordinateField latitude = latitudeField(cellNumber(table, row, StationColumn::Latitude));
    const CoordinateField longitude =
        longitudeField(cellNumber(table, row, StationColumn::Longitude));

    // The time is fixed at zeros; the row's own time travels in the "$GPRMC" sentence.
    std::string sentence = "$GPGGA,000000.000,";
    appendPosition(sentence, latitude, longitude);
    // In NMEA field order these are fix quality, satellite count and horizontal dilution, all
    // constants and not taken from the row.
    sentence += ",1,04,24.4,";
    sentence += altitudeMetresField(cellNumber(table, row, StationColumn::Altitude));
    sentence += ",M,,,,0000";
    return sentence;
}

int OziPlotStation(StationTable& table, OziApi& api, bool OziExplorerRunning, std::int32_t row,
                   std::string_view comment)
{
    if (row < 1 || row > table.rowCount())
        return 0;
    if (!OziExplorerRunning) {
        table.setCell(row, StationColumn::OziExplorerId, "0");
        return 0;
    }

    const std::string name = table.cell(row, StationColumn::Name);
    api.oziDeleteWpByName(name);

    // "FILTER..." waypoints are the map program's filter markers: no altitude, flag 0.
    const bool filter = std::string_view(name).substr(0, 6) == "FILTER";
    const double altitude = filter ? -777.0 : cellNumber(table, row, StationColumn::Altitude);
    const int flag = filter ? 0 : -1;
    const double colour = cellNumber(table, row, StationColumn::Colour);
    const int colourArgument =
        colour >= -2147483648.0 && colour <= 2147483647.0 ? static_cast<int>(colour) : 0;

    std::string description = table.cell(row, StationColumn::Description);
    if (!comment.empty()) {
        if (!description.empty() && description.back() != '\n')
            description += "\r\n";
        description += comment;
    }
    const int number =
        api.oziCreateWP(name, -1, cellNumber(table, row, StationColumn::Latitude),
                        cellNumber(table, row, StationColumn::Longitude), altitude, -1.0, -1, -1,
                        -1, -1, colourArgument, flag, description, -1, -1, -1);
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    table.setCell(row, StationColumn::OziExplorerId, std::string(buffer, result.ptr));

    if (cellNumber(table, row, StationColumn::Track) != 1)
        return 0;
    int movingMap = 0;
    const auto send = [&](const std::string& sentence) {
        const int sent = api.oziSendMMstring(sentence);
        if (movingMap == 0)
            movingMap = sent;
    };
    const std::string rmc = gprmcSentence(table, row);
    send(rmc);
    send(rmc);
    const std::string gga = gpggaSentence(table, row);
    send(gga);
    send(gga);
    return movingMap;
}
