/*
 * Checks plain positions, timestamped positions and objects, and the number parsing beneath them.
 * The first two tests send whole lines through runLineCases and compare the result and the fields.
 * The others call parseCoordinate, numericValue and DecimalDegrees directly with small tables,
 * because their edge cases explain the rows above: whether a coordinate is malformed or only lacks
 * its letter decides how much of a line is still decoded. Degrees carry the sign throughout, down
 * to -0.0.
 */
#include "ExpectFields.h"

#include "aprs/Decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

// Type name expected for "!" lines. The "=" row expects "Position with Timestamp", and the "@" and
// "/" rows expect "Stuff".
constexpr const char* withoutTimestamp = "Position without Timestamp";

// The rows show the order of decoding: latitude, symbol table, longitude, symbol code. A malformed
// latitude such as 4903,50N stops it before the table is written, and a malformed longitude stops
// it after the table but before the code. A latitude with the wrong letter X is not malformed, so
// the longitude and both symbol fields are still filled, though there is no position.
TEST(PositionTest, PlainPositions)
{
    // 4903.50N is 49 degrees 3 minutes and 0.50 * 60 = 30 seconds; blanks in place of digits count
    // as 0. An altitude is read only behind a course and speed block, and one too large for a
    // double ends at the largest finite value. Weather values stay text, so "004" keeps its zeros,
    // and without the slash between wind direction and speed none of them is taken, not even the
    // temperature. Zero latitude with zero longitude is no position, but course and speed are
    // kept.
    runLineCases({
        {"course, speed and altitude", "N0CALL>APRS:!4903.50N/07201.75W>123/045/A=001234", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolCode = ">", .symbolTable = "/", .lonDegrees = -72, .lonMinutes = 1, .lonSeconds = 45,
          .latDegrees = 49, .latMinutes = 3, .latSeconds = 30, .speed = 45, .course = 123, .altitude = 1234}},
        {"altitude without course block", "N0CALL>APRS:!4903.50N/07201.75W>/A=001234", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolCode = ">", .symbolTable = "/", .lonDegrees = -72, .lonMinutes = 1, .lonSeconds = 45,
          .latDegrees = 49, .latMinutes = 3, .latSeconds = 30}},
        {"timestamp @", "N0CALL>APRS:@092345z4903.50N/07201.75W>123/045", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = "Stuff",
          .symbolCode = ">", .symbolTable = "/", .lonDegrees = -72, .lonMinutes = 1, .lonSeconds = 45,
          .latDegrees = 49, .latMinutes = 3, .latSeconds = 30, .speed = 45, .course = 123}},
        {"timestamp /", "N0CALL>APRS:/092345h4903.50S\\07201.75E>", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = "Stuff",
          .symbolCode = ">", .symbolTable = "\\", .lonDegrees = 72, .lonMinutes = 1, .lonSeconds = 45,
          .latDegrees = -49, .latMinutes = 3, .latSeconds = 30}},
        {"messaging position", "N0CALL>APRS:=4903.50N/07201.75W-Test", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = "Position with Timestamp",
          .symbolCode = "-", .symbolTable = "/", .lonDegrees = -72, .lonMinutes = 1, .lonSeconds = 45,
          .latDegrees = 49, .latMinutes = 3, .latSeconds = 30}},
        {"weather", "N0CALL>APRS:!4903.50N/07201.75W_220/004g005t077r000", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolCode = "_", .symbolTable = "/", .lonDegrees = -72, .lonMinutes = 1, .lonSeconds = 45,
          .latDegrees = 49, .latMinutes = 3, .latSeconds = 30, .windSpeed = "004", .windDirection = "220",
          .temperature = "077"}},
        {"weather without slash", "N0CALL>APRS:!4903.50N/07201.75W_220.004t077", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolCode = "_", .symbolTable = "/", .lonDegrees = -72, .lonMinutes = 1, .lonSeconds = 45,
          .latDegrees = 49, .latMinutes = 3, .latSeconds = 30}},
        {"weather without temperature, cut short", "N0CALL>APRS:!4903.50N/07201.75W_.../0", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolCode = "_", .symbolTable = "/", .lonDegrees = -72, .lonMinutes = 1, .lonSeconds = 45,
          .latDegrees = 49, .latMinutes = 3, .latSeconds = 30, .windSpeed = "0", .windDirection = "..."}},
        {"ambiguous hundredths", "N0CALL>APRS:!4903.  N/07201.  W-", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolCode = "-", .symbolTable = "/", .lonDegrees = -72, .lonMinutes = 1, .lonSeconds = 0,
          .latDegrees = 49, .latMinutes = 3, .latSeconds = 0}},
        {"ambiguous minutes", "N0CALL>APRS:!49  .  N/072  .  W-", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolCode = "-", .symbolTable = "/", .lonDegrees = -72, .latDegrees = 49}},
        {"0 whole degrees south and west keep their sign", "N0CALL>APRS:!0030.00S/00015.30W-", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolCode = "-", .symbolTable = "/", .lonDegrees = -0.0, .lonMinutes = 15, .lonSeconds = 18,
          .latDegrees = -0.0, .latMinutes = 30, .latSeconds = 0}},
        {"degrees before the two minute digits", "N0CALL>APRS:!4903.50N/   530.5W-", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolCode = "-", .symbolTable = "/", .lonDegrees = -5, .lonMinutes = 30, .lonSeconds = 3,
          .latDegrees = 49, .latMinutes = 3, .latSeconds = 30}},
        {"course with exponent, huge altitude stays finite", "N0CALL>APRS:!4903.50N/07201.75W>1e2/045/A=9e9999", true,
         {.hasPosition = true, .stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolCode = ">", .symbolTable = "/", .lonDegrees = -72, .lonMinutes = 1, .lonSeconds = 45,
          .latDegrees = 49, .latMinutes = 3, .latSeconds = 30, .speed = 45, .course = 100,
          .altitude = std::numeric_limits<double>::max()}},
        {"zero position", "N0CALL>APRS:!0000.00N/00000.00W-", false,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp}},
        {"zero position keeps course and speed", "N0CALL>APRS:!0000.00N/00000.00W>090/010", false,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp, .speed = 10, .course = 90}},
        {"comma instead of point", "N0CALL>APRS:!4903,50N/07201.75W-", false,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp}},
        {"point in column 2 of the longitude", "N0CALL>APRS:!4903.50N/0.201.75W-", false,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolTable = "/", .latDegrees = 49, .latMinutes = 3, .latSeconds = 30}},
        {"latitude without hemisphere letter", "N0CALL>APRS:!4903.50X/07201.75W-", false,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp,
          .symbolCode = "-", .symbolTable = "/", .lonDegrees = -72, .lonMinutes = 1, .lonSeconds = 45}},
        {"compressed position", "N0CALL>APRS:!/5L!!<*e7>7P[", false,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp}},
        {"identifier alone", "N0CALL>APRS:!", false,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = withoutTimestamp}},
        {"timestamp cut short", "N0CALL>APRS:@0923", false,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = "Stuff"}},
    });
}

// An object holds its name in columns 2 to 10, "*" or "_" in column 11, then seven characters of
// timestamp and the position. The name replaces the sender's only when a position is found, so the
// failing rows still expect N0CALL.
TEST(PositionTest, Objects)
{
    // "  CAMP 1 " fills the nine columns and becomes "CAMP 1": blanks go at both ends, while the
    // one inside stays. Any missing character before the position would shift the columns after
    // it.
    runLineCases({
        {"live object", "N0CALL>APRS:;BASECAMP *092345z4903.50N/07201.75W>", true,
         {.hasPosition = true, .stationName = "BASECAMP", .destinationPath = "APRS", .dataTypeName = "Object",
          .symbolCode = ">", .symbolTable = "/", .lonDegrees = -72, .lonMinutes = 1, .lonSeconds = 45,
          .latDegrees = 49, .latMinutes = 3, .latSeconds = 30}},
        {"killed object, name trimmed at both ends", "N0CALL>APRS:;  CAMP 1 _092345z4903.50S/07201.75E>", true,
         {.hasPosition = true, .stationName = "CAMP 1", .destinationPath = "APRS", .dataTypeName = "Object",
          .symbolCode = ">", .symbolTable = "/", .lonDegrees = 72, .lonMinutes = 1, .lonSeconds = 45,
          .latDegrees = -49, .latMinutes = 3, .latSeconds = 30}},
        {"blank at column 11", "N0CALL>APRS:;BASECAMP  092345z4903.50N/07201.75W>", false,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = "Object"}},
        {"zero position keeps the sender's name", "N0CALL>APRS:;BASECAMP *092345z0000.00N/00000.00W>", false,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = "Object"}},
        {"object cut short", "N0CALL>APRS:;BASECAMP *0923", false,
         {.stationName = "N0CALL", .destinationPath = "APRS", .dataTypeName = "Object"}},
    });
}

// The letter alone picks the fields written: N or S the latitude, E or W the longitude. The other
// axis must stay at 0.
TEST(PositionTest, ParseCoordinateWritesTheAxisOfItsLetter)
{
    struct Case {
        const char* text;
        // Signed degrees, or nullopt for malformed text. Text that is well formed but has no valid
        // letter gives 0 and writes nothing.
        std::optional<double> degrees;
        double latMinutes, latSeconds, lonMinutes, lonSeconds;
    };
    // The two characters before the point are the minutes and whatever stands before them is the
    // degrees, so 530.5W is 5 degrees 30 minutes and 03.99E is 0 degrees 3 minutes. The digits
    // after the point are read as a whole number of hundredths: "5" means 0.05 * 60 = 3 seconds.
    // Fewer than two characters before the point, no point, or a sign after it makes the text
    // malformed; accepting "-5" would give negative seconds.
    const Case cases[] = {
        {"4903.50N", 49, 3, 30, 0, 0},
        {"07201.75W", -72, 0, 0, 1, 45},
        {"530.5W", -5, 0, 0, 30, 3},
        {"03.99E", 0, 0, 0, 3, 59.4},
        {"4903.50X", 0, 0, 0, 0, 0},
        {"4903.50", 0, 0, 0, 0, 0},
        {"", std::nullopt, 0, 0, 0, 0},
        {"490350N", std::nullopt, 0, 0, 0, 0},
        {".5N", std::nullopt, 0, 0, 0, 0},
        {"4.5N", std::nullopt, 0, 0, 0, 0},
        {"4903.-5S", std::nullopt, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new Decoder for each row, as parseCoordinate writes into its fields and a latitude
        // would otherwise linger into the next row.
        Decoder decoder;
        decoder.initDecoder();
        EXPECT_EQ(decoder.parseCoordinate(c.text), c.degrees);
        const PacketFields& f = decoder.fields();
        EXPECT_DOUBLE_EQ(f.latMinutes, c.latMinutes);
        EXPECT_DOUBLE_EQ(f.latSeconds, c.latSeconds);
        EXPECT_DOUBLE_EQ(f.lonMinutes, c.lonMinutes);
        EXPECT_DOUBLE_EQ(f.lonSeconds, c.lonSeconds);
    }
}

// numericValue reads as much of a number as the text begins with and ignores the rest. It gives 0
// when there is no number, and its result must be finite for any text, as course, speed and
// altitude come straight from received lines.
TEST(PositionTest, NumericValueReadsTheLeadingNumber)
{
    struct Case {
        const char* text;
        double value;
    };
    // Leading blanks are skipped, but a tab is not. An exponent without digits is dropped, so
    // "5e+" is 5, and "0x10" ends at the x and gives 0. The words "inf" and "nan" are not numbers
    // here. Overflow gives the largest finite double with the sign kept, and underflow gives 0.
    const Case cases[] = {
        {"52.5", 52.5},
        {"  -12.5e1x", -125},
        {"+7", 7},
        {"5e", 5},
        {"5e+", 5},
        {"2E-2", 0.02},
        {".5", 0.5},
        {"5.", 5},
        {"3 4", 3},
        {"004", 4},
        {"1e999", std::numeric_limits<double>::max()},
        {"-1e999", -std::numeric_limits<double>::max()},
        {"1e-999", 0},
        {"0.000000000000000000000000000000001e-400", 0},
        {"", 0},
        {" ", 0},
        {"-", 0},
        {".", 0},
        {"e5", 0},
        {"abc", 0},
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {"\t5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(numericValue(c.text), c.value);
    }
    // The digits alone are about 1e400, more than a double can hold, but the exponent brings the
    // number back to 1e100. Overflow must therefore be judged on the whole number and not on the
    // digits before "e".
    EXPECT_DOUBLE_EQ(numericValue(std::string(400, '9') + "e-300"), 1e100);
}

// Minutes and seconds are added away from zero: -72, 1, 45 is -(72 + 1 / 60 + 45 / 3600). The sign
// has to be taken from the sign bit, because a comparison with 0 cannot tell -0.0 from 0 and would
// turn half a degree south into north.
TEST(PositionTest, DecimalDegreesCarriesTheSignOfTheDegrees)
{
    struct Case {
        double degrees, minutes, seconds, value;
    };
    const Case cases[] = {
        {49, 3, 30, 49.05833333333333},
        {-72, 1, 45, -72.02916666666667},
        {-0.0, 30, 0, -0.5},
        {-0.0, 0, 0, -0.0},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const double value = DecimalDegrees(c.degrees, c.minutes, c.seconds);
        EXPECT_DOUBLE_EQ(value, c.value);
        // EXPECT_DOUBLE_EQ takes -0.0 and 0 as equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value));
    }
}

}  // namespace
