// Compressed positions and items. The packets are the examples of the APRS Protocol
// Reference 1.0.1 (chapters 9 and 11) and lines written in the same forms; the positions
// were checked against Dire Wolf's decode_aprs.

#include "PlaceCases.h"

#include "aprs/Decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The base-91 text 5L!! is read as 90 - n / 380926. Its bytes less 33 are 20, 43, 0 and 0, so n =
// 20 * 91^3 + 43 * 91^2 = 15427503, and the quotient is exactly 40.5.
constexpr double lat4930 = 49.5;
// The digits 27, 9, 68 and 22 make n = 20427156, and n / 190463 - 180 lands just west of -72.75.
// One step of the last byte is about 0.000005 degrees, hence the odd tail.
constexpr double lon7245 = -72.750004;  // "<*e7" is 72 45.0002 W

// The two cs bytes after the symbol code change their meaning from row to row. 7P is 22 and 47:
// course 22 * 4 = 88 and speed 1.08^47 - 1, about 36.2. In {? the brace marks a radio range, 2 *
// 1.08^30 = 20.125. S] is an altitude because its type byte S, 50, has the GGA bits (50 & 24 =
// 16): cs = 50 * 91 + 60 = 4610, and 1.002^4610 is about 10004 ft.
TEST(CompressedTest, PositionsWithTheirCsBytes)
{
    // With a blank c byte the altitude of the digi row comes from the /A= text, which is taken out
    // of the comment. Table bytes a to j stand for the overlay digits 0 to 9, so d is 3. Behind
    // the symbol code _ the same bytes 7P are wind, expected as three-digit text and not as course
    // and speed.
    runPlaceCases({
        {"APRS 1.0.1 ch. 9: course 88, speed 36.2 knots",
         "N0CALL>APRS:!/5L!!<*e7>7P[",
         true,
         lat4930,
         lon7245,
         {.stationName = "N0CALL",
          .dataTypeName = "Position without Timestamp",
          .symbolCode = ">",
          .symbolTable = "/",
          .speed = 36.2,
          .course = 88}},
        {"APRS 1.0.1 ch. 9: radio range 20.1 miles, with timestamp and comment",
         "N0CALL>APRS:@092345z/5L!!<*e7>{?!Hello",
         true,
         lat4930,
         lon7245,
         {.stationName = "N0CALL",
          .dataTypeName = "Stuff",
          .symbolCode = ">",
          .symbolTable = "/",
          .radioRange = 20.125,
          .comment = "Hello"}},
        {"APRS 1.0.1 ch. 9: altitude 10004 ft from a GGA fix",
         "N0CALL>APRS:=/5L!!<*e7OS]S",
         true,
         lat4930,
         lon7245,
         {.stationName = "N0CALL",
          .dataTypeName = "Position with Timestamp",
          .symbolCode = "O",
          .symbolTable = "/",
          .altitude = 10004.3}},
        {"blank c byte: no cs data; overlay digit 3 written as 'd'",
         "N0CALL>APRS:/092345zd5L!!<*e7#  G/A=000120 digi",
         true,
         lat4930,
         lon7245,
         {.stationName = "N0CALL",
          .dataTypeName = "Stuff",
          .symbolCode = "#",
          .symbolTable = "3",
          .altitude = 120,
          .comment = " digi"}},
        {"overlay letter; southern and eastern hemisphere (Sydney)",
         "VK2XYZ>APRS:!S_XO>talOk  G",
         true,
         -33.858891,
         151.209988,
         {.stationName = "VK2XYZ",
          .dataTypeName = "Position without Timestamp",
          .symbolCode = "k",
          .symbolTable = "S"}},
        {"APRS 1.0.1 ch. 12: compressed weather report",
         "WX>APRS:=/5L!!<*e7_7P[g005t077r000p000P000h50b09900wRSW",
         true,
         lat4930,
         lon7245,
         {.stationName = "WX",
          .dataTypeName = "Position with Timestamp",
          .symbolCode = "_",
          .symbolTable = "/",
          .windSpeed = "036",
          .windDirection = "088",
          .temperature = "077",
          .comment = "wRSW"}},
    });
}

// Base-91 bytes run from ! (33) to { (123), so } (125) lies above the range and the blank (32)
// below it. Four { make the largest number, 91^4 - 1 = 68574960, which is latitude 90 - 180.02 =
// -90.02 or longitude 360.04 - 180 = 180.04: valid bytes can still miss the globe, and the result
// needs its own range check.
TEST(CompressedTest, BadBlocksGiveNoPosition)
{
    // Station and type name are expected even when the block is refused. Symbol, course and speed
    // stay at their defaults, also in the rows where those bytes are good.
    const PacketFields plain{.stationName = "N0CALL", .dataTypeName = "Position without Timestamp"};
    runPlaceCases({
        {"truncated block", "N0CALL>APRS:!/5L!!<*e7>7", false, 0, 0, plain},
        {"latitude byte beyond the base-91 range", "N0CALL>APRS:!/5L}!<*e7>7P[", false, 0, 0,
         plain},
        {"longitude byte below it", "N0CALL>APRS:!/5L!! *e7>7P[", false, 0, 0, plain},
        {"latitude beyond 90 S", "N0CALL>APRS:!/{{{{<*e7>7P[", false, 0, 0, plain},
        {"longitude beyond 180 E", "N0CALL>APRS:!/5L!!{{{{>7P[", false, 0, 0, plain},
    });
}

// An item name runs up to ! (live) or _ (killed) and has 3 to 9 characters. An object name fills
// nine columns, its padding blanks are dropped, and * or _ follows it. A valid name replaces the
// sender as stationName.
TEST(CompressedTest, ItemsAndObjects)
{
    // In the two rows with a wrong name length the sender stays stationName, yet isItem is already
    // true. The object rows leave isItem false.
    runPlaceCases({
        {"APRS 1.0.1 ch. 11: live item",
         "N0CALL>APRS:)AID #2!4903.50N/07201.75WA",
         true,
         49 + 3.5 / 60,
         -(72 + 1.75 / 60),
         {.stationName = "AID #2",
          .dataTypeName = "Item",
          .symbolCode = "A",
          .symbolTable = "/",
          .isItem = true}},
        {"APRS 1.0.1 ch. 11: compressed item",
         "N0CALL>APRS:)MOBIL!\\5L!!<*e79 sT",
         true,
         lat4930,
         lon7245,
         {.stationName = "MOBIL",
          .dataTypeName = "Item",
          .symbolCode = "9",
          .symbolTable = "\\",
          .isItem = true}},
        {"killed item of three characters, comment kept",
         "N0CALL>APRS:)AID_4903.50N/07201.75WAFirst aid",
         true,
         49 + 3.5 / 60,
         -(72 + 1.75 / 60),
         {.stationName = "AID",
          .dataTypeName = "Item",
          .symbolCode = "A",
          .symbolTable = "/",
          .killed = true,
          .isItem = true,
          .comment = "First aid"}},
        {"item name of 2 characters",
         "N0CALL>APRS:)AI!4903.50N/07201.75WA",
         false,
         0,
         0,
         {.stationName = "N0CALL", .dataTypeName = "Item", .isItem = true}},
        {"item name of 10 characters",
         "N0CALL>APRS:)ABCDEFGHIJ!4903.50N/07201.75WA",
         false,
         0,
         0,
         {.stationName = "N0CALL", .dataTypeName = "Item", .isItem = true}},
        {"APRS 1.0.1 ch. 11: compressed object with course and speed",
         "N0CALL>APRS:;LEADER   *092345z/5L!!<*e7>7P[",
         true,
         lat4930,
         lon7245,
         {.stationName = "LEADER",
          .dataTypeName = "Object",
          .symbolCode = ">",
          .symbolTable = "/",
          .speed = 36.2,
          .course = 88}},
        {"killed object with its comment",
         "N0CALL>APRS:;LEADER   _092345z4903.50N/07201.75W>Gone",
         true,
         49 + 3.5 / 60,
         -(72 + 1.75 / 60),
         {.stationName = "LEADER",
          .dataTypeName = "Object",
          .symbolCode = ">",
          .symbolTable = "/",
          .killed = true,
          .comment = "Gone"}},
    });
}

}  // namespace
