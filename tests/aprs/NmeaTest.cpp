/*
 * Checks which NMEA sentences after a "$" identifier give Decoder a position, and which fields
 * they leave when they do not. The rows go to runLineCases with the expected result of the decode
 * and the expected fields. RMC, GGA and GLL count only with a valid status or fix, and the
 * coordinates must then parse and lie within the poles and the date line. A failure late in that
 * path leaves the coordinates already written, with hasPosition false.
 */
#include "ExpectFields.h"

#include "aprs/Decoder.h"

#include <gtest/gtest.h>

namespace {

// Expected fields for 4807.038,N and 01131.000,E. Only two digits after the point count: 03
// hundredths of a minute are 0.03 * 60 = 1.8 seconds. Speed, course and altitude stay at their
// defaults, although the RMC and GGA lines carry such values.
PacketFields munich(bool hasPosition = true)
{
    return {.hasPosition = hasPosition,
            .stationName = "N0CALL",
            .destinationPath = "GPSLK",
            .dataTypeName = "NMEA",
            .lonDegrees = 11,
            .lonMinutes = 31,
            .lonSeconds = 0,
            .latDegrees = 48,
            .latMinutes = 7,
            .latSeconds = 1.8};
}

// For sentences turned down before a coordinate is written; the type name is set all the same.
PacketFields nothingWritten()
{
    return {.stationName = "N0CALL", .destinationPath = "GPSLK", .dataTypeName = "NMEA"};
}

TEST(NmeaTest, Sentences)
{
    // RMC and GLL need status "A", so "V", an empty or an absent status gives nothing, and GGA
    // needs a fix other than 0. A checksum is not required: the GLL row has none. The hemisphere
    // letter, not the place in the sentence, picks the axis, so swapped letters put 48 degrees
    // into the longitude and give no position. Zero degrees south or west is -0.0, as the minutes
    // carry no sign.
    runLineCases({
        {"RMC", "N0CALL>GPSLK:$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
         true, munich()},
        {"RMC without fix",
         "N0CALL>GPSLK:$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", false,
         nothingWritten()},
        {"RMC with empty status", "N0CALL>GPSLK:$GPRMC,123519,,4807.038,N,01131.000,E", false,
         nothingWritten()},
        {"GGA", "N0CALL>GPSLK:$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
         true, munich()},
        {"GGA without fix", "N0CALL>GPSLK:$GPGGA,123519,,,,,0,00,,,M,,M,,", false,
         nothingWritten()},
        {"GLL",
         "N0CALL>GPSLK:$GPGLL,4916.45,N,12311.12,W,225444,A",
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "GPSLK",
          .dataTypeName = "NMEA",
          .lonDegrees = -123,
          .lonMinutes = 11,
          .lonSeconds = 7.2,
          .latDegrees = 49,
          .latMinutes = 16,
          .latSeconds = 27}},
        {"GLL without status", "N0CALL>GPSLK:$GPGLL,4916.45,N,12311.12,W", false, nothingWritten()},
        {"GLL with status V", "N0CALL>GPSLK:$GPGLL,4916.45,N,12311.12,W,225444,V", false,
         nothingWritten()},
        {"southern and western",
         "N0CALL>GPSLK:$GPGGA,1,0030.500,S,00015.250,W,1",
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "GPSLK",
          .dataTypeName = "NMEA",
          .lonDegrees = -0.0,
          .lonMinutes = 15,
          .lonSeconds = 15,
          .latDegrees = -0.0,
          .latMinutes = 30,
          .latSeconds = 30}},
        {"other sentence", "N0CALL>GPSLK:$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", false,
         nothingWritten()},
        {"lower case name", "N0CALL>GPSLK:$gprmc,123519,A,4807.038,N,01131.000,E", false,
         nothingWritten()},
        {"name alone", "N0CALL>GPSLK:$GPGGA", false, nothingWritten()},
        {"ends before the longitude comma", "N0CALL>GPSLK:$GPGGA,123519,4807.038,N,01131.000",
         false, nothingWritten()},
        {"latitude without point", "N0CALL>GPSLK:$GPGGA,123519,4807,N,01131.000,E,1", false,
         nothingWritten()},
        {"longitude without point keeps the latitude",
         "N0CALL>GPSLK:$GPGGA,123519,4807.038,N,01131,E,1",
         false,
         {.stationName = "N0CALL",
          .destinationPath = "GPSLK",
          .dataTypeName = "NMEA",
          .latDegrees = 48,
          .latMinutes = 7,
          .latSeconds = 1.8}},
        {"hemisphere letters swapped",
         "N0CALL>GPSLK:$GPGGA,123519,4807.038,E,01131.000,N,1",
         false,
         {.stationName = "N0CALL",
          .destinationPath = "GPSLK",
          .dataTypeName = "NMEA",
          .lonDegrees = 48,
          .lonMinutes = 7,
          .lonSeconds = 1.8,
          .latDegrees = 11,
          .latMinutes = 31}},
    });
}

// The limits themselves are allowed: 90 north with 180 west is a position. One hundredth of a
// minute more, 9000.010, adds 0.6 seconds and is refused, as is 18000.600 with its 36 seconds. The
// refused values remain in the fields.
TEST(NmeaTest, PositionsBeyondThePolesOrTheDateLineGiveNone)
{
    runLineCases({
        {"north pole on the date line",
         "N0CALL>GPSLK:$GPGGA,1,9000.000,N,18000.000,W,1",
         true,
         {.hasPosition = true,
          .stationName = "N0CALL",
          .destinationPath = "GPSLK",
          .dataTypeName = "NMEA",
          .lonDegrees = -180,
          .latDegrees = 90}},
        {"beyond the north pole",
         "N0CALL>GPSLK:$GPGGA,1,9000.010,N,01131.000,E,1",
         false,
         {.stationName = "N0CALL",
          .destinationPath = "GPSLK",
          .dataTypeName = "NMEA",
          .lonDegrees = 11,
          .lonMinutes = 31,
          .latDegrees = 90,
          .latSeconds = 0.6}},
        {"beyond the date line",
         "N0CALL>GPSLK:$GPRMC,123519,A,4807.038,N,18000.600,E,022.4,084.4,230394,003.1,W",
         false,
         {.stationName = "N0CALL",
          .destinationPath = "GPSLK",
          .dataTypeName = "NMEA",
          .lonDegrees = 180,
          .lonSeconds = 36,
          .latDegrees = 48,
          .latMinutes = 7,
          .latSeconds = 1.8}},
    });
}

}  // namespace
