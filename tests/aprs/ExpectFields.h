/*
 * Gives the decoder tests their common comparison and a simple table driver. runLineCases decodes
 * each row with a Decoder of its own, so rows cannot influence one another, and passes the
 * resulting record to expectFields with the expected one. The functions are inline because several
 * test files include this header, and a second ordinary definition would break the link.
 */
#pragma once
// One assertion for the whole decoder record, so that every table row also proves that
// the fields a line does not write hold their reset values.

#include "aprs/Decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

// Degrees compare with their sign bit: -0 marks the southern or western hemisphere.
inline void expectDegrees(double actual, double expected, const char* name)
{
    // This check takes -0.0 and 0.0 as equal, so 0 degrees 7 minutes west would pass as east
    // without the sign check after it.
    EXPECT_DOUBLE_EQ(actual, expected) << name;
    EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << name << " sign";
}

inline void expectFields(const PacketFields& actual, const PacketFields& expected)
{
    // These checks are not fatal, so one run reports each field that differs. A member without a
    // line here goes unnoticed in the tables; micESymbolCode and micESymbolTable are such members,
    // and MicETest.cpp reads them itself.
    EXPECT_EQ(actual.hasPosition, expected.hasPosition) << "hasPosition";
    EXPECT_EQ(actual.stationName, expected.stationName) << "stationName";
    EXPECT_EQ(actual.destinationPath, expected.destinationPath) << "destinationPath";
    EXPECT_EQ(actual.dataTypeName, expected.dataTypeName) << "dataTypeName";
    EXPECT_EQ(actual.symbolCode, expected.symbolCode) << "symbolCode";
    EXPECT_EQ(actual.symbolTable, expected.symbolTable) << "symbolTable";
    expectDegrees(actual.lonDegrees, expected.lonDegrees, "lonDegrees");
    EXPECT_DOUBLE_EQ(actual.lonMinutes, expected.lonMinutes) << "lonMinutes";
    EXPECT_DOUBLE_EQ(actual.lonSeconds, expected.lonSeconds) << "lonSeconds";
    expectDegrees(actual.latDegrees, expected.latDegrees, "latDegrees");
    EXPECT_DOUBLE_EQ(actual.latMinutes, expected.latMinutes) << "latMinutes";
    EXPECT_DOUBLE_EQ(actual.latSeconds, expected.latSeconds) << "latSeconds";
    EXPECT_DOUBLE_EQ(actual.speed, expected.speed) << "speed";
    EXPECT_DOUBLE_EQ(actual.course, expected.course) << "course";
    EXPECT_DOUBLE_EQ(actual.altitude, expected.altitude) << "altitude";
    EXPECT_EQ(actual.windSpeed, expected.windSpeed) << "windSpeed";
    EXPECT_EQ(actual.windDirection, expected.windDirection) << "windDirection";
    EXPECT_EQ(actual.temperature, expected.temperature) << "temperature";
    EXPECT_EQ(actual.killed, expected.killed) << "killed";
    EXPECT_EQ(actual.isItem, expected.isItem) << "isItem";
    EXPECT_DOUBLE_EQ(actual.radioRange, expected.radioRange) << "radioRange";
    EXPECT_EQ(actual.comment, expected.comment) << "comment";
}

struct LineCase {
    const char* name;
    std::string line;
    bool result;
    PacketFields expected;
};

inline void runLineCases(std::initializer_list<LineCase> cases)
{
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder decoder;
        decoder.initDecoder();
        // The rows are const, and decodeLine may shorten its argument.
        std::string line = c.line;
        EXPECT_EQ(decoder.decodeLine(line), c.result);
        expectFields(decoder.fields(), c.expected);
    }
}

// Text from explicit character codes, for the binary bytes of Mic-E.
inline std::string bytes(std::initializer_list<int> codes)
{
    std::string text;
    // A code above 127 turns negative where char is signed, but the byte is the same: 207 still
    // arrives as 0xCF.
    for (int code : codes)
        text += static_cast<char>(code);
    return text;
}
