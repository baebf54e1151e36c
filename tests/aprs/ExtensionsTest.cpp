// What a comment carries beside the position (DAO digits, "/A=" altitude), position
// ambiguity, and the texts that must place nothing (a wrong NMEA checksum, a corrupt
// coordinate character). Lines written in the forms of the APRS Protocol Reference 1.0.1,
// the APRS 1.2 DAO addendum and NMEA 0183's own RMC example; positions checked against Dire
// Wolf's decode_aprs.

#include "PlaceCases.h"

#include "ExpectFields.h"

#include "aprs/Decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* withoutTimestamp = "Position without Timestamp";

// 49 03.50 N, 072 01.75 W with thousandths of a minute added.
constexpr double latitudeWith(double extraMinutes)
{
    // An extra 0.001 makes the minutes 3.501, so the result is 49 + 3.501 / 60 = 49.05835.
    return 49 + (3.50 + extraMinutes) / 60;
}
constexpr double longitudeWith(double extraMinutes)
{
    // The extra minutes are added before the sign, so they move the place further west: 0.002
    // gives -(72 + 1.752 / 60) = -72.0292.
    return -(72 + (1.75 + extraMinutes) / 60);
}

// Expected fields for the rows with the symbol code -. An altitude of 0 equals the default, so a
// row that leaves it out expects none to be found.
PacketFields house(const char* comment, double altitude = 0)
{
    return {.stationName = "N0CALL",
            .dataTypeName = withoutTimestamp,
            .symbolCode = "-",
            .symbolTable = "/",
            .altitude = altitude,
            .comment = comment};
}

// In !W12! the digits are thousandths of a minute, 0.001 for the latitude and 0.002 for the
// longitude. After a small w each byte is base-91: the colon is 58 - 33 = 25, so it adds 25 / 91 *
// 0.01 = 0.00275 minutes, and J counts 41. A blank adds nothing. The group is taken out of the
// comment wherever it stands, but if one of its two characters is out of range, nothing is added
// and the text stays.
TEST(ExtensionsTest, DaoAddsItsDigitsToEveryUncompressedKind)
{
    runPlaceCases({
        {"readable DAO (decode_aprs: N 49 03.5010, W 072 01.7520)",
         "N0CALL>APRS:!4903.50N/07201.75W-Test!W12!", true, latitudeWith(0.001),
         longitudeWith(0.002), house("Test")},
        {"base-91 DAO (decode_aprs: N 49 03.5027, W 072 01.7545)",
         "N0CALL>APRS:!4903.50N/07201.75W-Test!w:J!", true, latitudeWith(25 / 91.0 * 0.01),
         longitudeWith(41 / 91.0 * 0.01), house("Test")},
        {"DAO first, comment after, a blank for no digit",
         "N0CALL>APRS:!4903.50N/07201.75W-!W5 !Test", true, latitudeWith(0.005), longitudeWith(0),
         house("Test")},
        {"digit out of range: no DAO, the text stays", "N0CALL>APRS:!4903.50N/07201.75W-Test!W1A!",
         true, latitudeWith(0), longitudeWith(0), house("Test!W1A!")},
        {"base-91 byte out of range: no DAO", "N0CALL>APRS:!4903.50N/07201.75W-!w}J!", true,
         latitudeWith(0), longitudeWith(0), house("!w}J!")},
        {"timestamped",
         "N0CALL>APRS:@092345z4903.50N/07201.75W>088/036!W99!",
         true,
         latitudeWith(0.009),
         longitudeWith(0.009),
         {.stationName = "N0CALL",
          .dataTypeName = "Stuff",
          .symbolCode = ">",
          .symbolTable = "/",
          .speed = 36,
          .course = 88}},
        {"object",
         "N0CALL>APRS:;BASECAMP *092345z4903.50N/07201.75W>!W12!Camp",
         true,
         latitudeWith(0.001),
         longitudeWith(0.002),
         {.stationName = "BASECAMP",
          .dataTypeName = "Object",
          .symbolCode = ">",
          .symbolTable = "/",
          .comment = "Camp"}},
    });
}

// The six characters after /A= are feet, and the first may be a minus: -00012 is -12. The match
// alone is cut out, so both blanks around it remain in "Going home  73". In /A=12
// /A=000500/A=000900 the first candidate fails, because the six characters after it are not a
// number; the second gives 500 and is removed; the third stays as text, since one altitude is read
// per comment.
TEST(ExtensionsTest, AltitudeIsReadAnywhereInTheComment)
{
    runPlaceCases({
        {"after the symbol", "N0CALL>APRS:!4903.50N/07201.75W-/A=001200", true, latitudeWith(0),
         longitudeWith(0), house("", 1200)},
        {"inside the comment", "N0CALL>APRS:!4903.50N/07201.75W-Going home /A=001200 73", true,
         latitudeWith(0), longitudeWith(0), house("Going home  73", 1200)},
        {"below sea level", "N0CALL>APRS:!4903.50N/07201.75W-/A=-00012", true, latitudeWith(0),
         longitudeWith(0), house("", -12)},
        {"letters in the digits: no altitude", "N0CALL>APRS:!4903.50N/07201.75W-/A=00A200", true,
         latitudeWith(0), longitudeWith(0), house("/A=00A200")},
        {"the first well-formed one counts",
         "N0CALL>APRS:!4903.50N/07201.75W-/A=12 /A=000500/A=000900", true, latitudeWith(0),
         longitudeWith(0), house("/A=12 /A=000900", 500)},
        {"object",
         "N0CALL>APRS:;BALLOON  *092345z4903.50N/07201.75WO/A=030000",
         true,
         latitudeWith(0),
         longitudeWith(0),
         {.stationName = "BALLOON",
          .dataTypeName = "Object",
          .symbolCode = "O",
          .symbolTable = "/",
          .altitude = 30000}},
    });
}

// The blank keeps its column and counts as 0, so the place is the corner of the ambiguous area
// nearest to 0 degrees and not its centre: 1.7 with a blank is 1.70 minutes, and "490 .  " is 49
// degrees 0 minutes.
TEST(ExtensionsTest, AmbiguityBlankIsTheDigitZeroOfItsPlace)
{
    runPlaceCases({
        {"hundredths digit left out (decode_aprs: N 49 03.5000, W 072 01.7000)",
         "N0CALL>APRS:!4903.5 N/07201.7 W-", true, 49 + 3.5 / 60, -(72 + 1.7 / 60), house("")},
        {"minute digit left out", "N0CALL>APRS:!490 .  N/0720 .  W-", true, 49.0, -72.0, house("")},
        {"whole minutes left out", "N0CALL>APRS:!49  .  N/072  .  W-", true, 49.0, -72.0,
         house("")},
    });
}

// S32UVT stands for 33 25.64 N, which the DAO digits 1 and 2 turn into 25.641, with 7.742 for the
// longitude. The three Z in S35ZZZ are blanks read as zeros in their columns, hence 50.00 minutes.
TEST(ExtensionsTest, MicECommentAltitudeAndDao)
{
    // The worked example's longitude, speed and course bytes and symbol "j/".
    const std::string motion = bytes({40, 95, 102, 110, 34, 79}) + "j/";
    const PacketFields moving{
        .stationName = "N0CALL", .dataTypeName = "MIC-E", .speed = 20, .course = 251};
    PacketFields yaesu = moving;
    // The backtick before the text and the two bytes after it, _ and a blank, are type bytes; like
    // the DAO group they are dropped from the comment.
    yaesu.comment = "Going home";
    PacketFields kenwood = moving;
    // The three bytes before } are 1, 18 and 86 in base 91: 8281 + 18 * 91 + 86 - 10000 = 5
    // metres, or 16.4 ft. The /A= text says 1200 and takes precedence.
    kenwood.altitude = 1200;
    kenwood.comment = "Mobile";
    runPlaceCases({
        {"minute units left out: 33 50 N, not 33 05 N", "N0CALL>S35ZZZ:`" + motion, true,
         33 + 50 / 60.0, -(112 + 7.74 / 60), moving},
        {"Yaesu type bytes and a DAO", "N0CALL>S32UVT:`" + motion + "`Going home!W12!_ ", true,
         33 + 25.641 / 60, -(112 + 7.742 / 60), yaesu},
        {"a comment altitude wins over the base-91 one",
         "N0CALL>S32UVT:`" + motion + "]" + bytes({34, 51, 119}) + "}Mobile/A=001200=", true,
         33 + 25.64 / 60, -(112 + 7.74 / 60), kenwood},
    });
}

// The seven characters 092345z are dropped from the text. runLineCases compares the whole record,
// so the row also proves that a status report sets no position.
TEST(ExtensionsTest, StatusTextIsTheComment)
{
    runLineCases({
        {"with timestamp",
         "N0CALL>APRS:>092345zNet Monday 2000",
         true,
         {.stationName = "N0CALL",
          .destinationPath = "APRS",
          .dataTypeName = "Status Report",
          .comment = "Net Monday 2000"}},
    });
}

// The checksum is the XOR of the characters between $ and *, here 6A, accepted in either letter
// case. It may be missing, but once the * is there, two matching digits and nothing more must
// follow.
TEST(ExtensionsTest, ChecksumAndCorruptCoordinatesPlaceNothing)
{
    const std::string rmc = "N0CALL>GPSLK:$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,"
                            "230394,003.1,W";
    // The type name is expected in the refused rows too. The accepted rows use 7.03 minutes for
    // 4807.038, so the third decimal does not count.
    const PacketFields nmea{.stationName = "N0CALL", .dataTypeName = "NMEA"};
    runPlaceCases({
        {"NMEA 0183 example, checksum right", rmc + "*6A", true, 48 + 7.03 / 60, 11 + 31.0 / 60,
         nmea},
        {"checksum in lower case", rmc + "*6a", true, 48 + 7.03 / 60, 11 + 31.0 / 60, nmea},
        {"no checksum", rmc, true, 48 + 7.03 / 60, 11 + 31.0 / 60, nmea},
        {"checksum wrong", rmc + "*6B", false, 0, 0, nmea},
        {"junk after the checksum", rmc + "*6AXY", false, 0, 0, nmea},
        {"star without digits", rmc + "*", false, 0, 0, nmea},
    });

    // Each of these lines has one wrong character inside a coordinate, such as the letter O for a
    // zero, and the coordinate is refused instead of being read up to that point. Plain positions
    // report this as a position error, NMEA as a parsemsg.
    struct Corrupt {
        const char* name;
        std::string line;
        std::string trace;
    };
    const std::vector<Corrupt> corrupt = {
        {"plain latitude", "N0CALL>APRS:!3856.4<N/07201.75W-",
         "position error 8invalid character in coordinateparseCoordinate"},
        {"plain longitude", "N0CALL>APRS:!4903.50N/0720x.75W-",
         "position error 8invalid character in coordinateparseCoordinate"},
        {"NMEA latitude", "N0CALL>GPSLK:$GPGGA,123519,48O7.038,N,01131.000,E,1,08,0.9,545.4,M",
         "parsemsg 8invalid character in coordinate$GPGGA,123519,48O7.038,N,01131.000,E,1,08,"
         "0.9,545.4,M"},
    };
    for (const Corrupt& c : corrupt) {
        SCOPED_TRACE(c.name);
        Decoder decoder;
        decoder.initDecoder();
        std::vector<std::string> traces;
        decoder.traceObserver = [&traces](const std::string& text) { traces.push_back(text); };
        EXPECT_FALSE(decoder.decodeText(c.line));
        EXPECT_FALSE(decoder.fields().hasPosition);
        // The list must hold exactly this text, so a failure reported twice, once by the
        // coordinate reader and once by the dispatcher, would not pass.
        EXPECT_EQ(traces, std::vector<std::string>{c.trace});
    }
}

}  // namespace
