#pragma once
// Positions compared as decimal degrees, for the forms whose coordinates are no exact
// decimal text (base-91 numbers, extra DAO digits), with the fields beside them.

#include "aprs/Decoder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

struct PlaceCase {
    const char* source;
    std::string line;
    bool hasPosition;
    double latitude = 0;
    double longitude = 0;
    PacketFields expected{};  // the text fields, motion and flags; coordinates are above
};

// Degrees within a ten-thousandth of a minute (0.2 m): base-91 numbers are not decimal.
inline void runPlaceCases(std::initializer_list<PlaceCase> cases)
{
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.source);
        SCOPED_TRACE(c.line);
        Decoder decoder;
        decoder.initDecoder();
        std::string line = c.line;
        EXPECT_EQ(decoder.decodeLine(line), c.hasPosition);
        const PacketFields& f = decoder.fields();
        ASSERT_EQ(f.hasPosition, c.hasPosition);
        if (c.hasPosition) {
            EXPECT_NEAR(DecimalDegrees(f.latDegrees, f.latMinutes, f.latSeconds), c.latitude, 1e-6);
            EXPECT_NEAR(DecimalDegrees(f.lonDegrees, f.lonMinutes, f.lonSeconds), c.longitude,
                        1e-6);
            EXPECT_GE(f.latMinutes, 0);
            EXPECT_LT(f.latSeconds, 60);
            EXPECT_GE(f.lonSeconds, 0);
        }
        EXPECT_EQ(f.stationName, c.expected.stationName);
        EXPECT_EQ(f.dataTypeName, c.expected.dataTypeName);
        EXPECT_EQ(f.symbolTable, c.expected.symbolTable);
        EXPECT_EQ(f.symbolCode, c.expected.symbolCode);
        EXPECT_NEAR(f.course, c.expected.course, 1e-9);
        EXPECT_NEAR(f.speed, c.expected.speed, 0.05);
        EXPECT_NEAR(f.altitude, c.expected.altitude, 0.5);
        EXPECT_NEAR(f.radioRange, c.expected.radioRange, 0.005);
        EXPECT_EQ(f.windDirection, c.expected.windDirection);
        EXPECT_EQ(f.windSpeed, c.expected.windSpeed);
        EXPECT_EQ(f.temperature, c.expected.temperature);
        EXPECT_EQ(f.killed, c.expected.killed);
        EXPECT_EQ(f.isItem, c.expected.isItem);
        EXPECT_EQ(f.comment, c.expected.comment);
    }
}
