/*
 * Checks how one line of a log becomes a LogLine: its kind, UTC time and packet text. Text logs go
 * through readTimestampedLine, with LogTimes deciding how times without a zone are read. Dire Wolf
 * CSV rows go through a DireWolfCsv built from the header, which must therefore come first, and
 * the monitor line it writes is fed to the real Decoder to see that the station's data survive.
 * Both sets of cases are tables run by parameterised tests.
 */
#include "recording/LogLine.h"

#include "aprs/Decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr std::int64_t noon = 1798718400000;  // 2026-12-31T12:00:00Z

// The text is a std::string because one case holds a NUL byte. The time and packet are compared
// for the Packet kind alone, so other cases fill them with 0 and an empty string. The name becomes
// part of the test's name and so must be unique and made of letters, digits or underscores.
struct TextCase {
    const char* name;
    std::string text;
    LogLineKind kind;
    std::int64_t utcMillis;
    const char* packet;
};

class TimestampedLineTest : public testing::TestWithParam<TextCase> { };

TEST_P(TimestampedLineTest, FindsTheTimeAndThePacket)
{
    const TextCase& c = GetParam();
    const LogLine line = readTimestampedLine(c.text, LogTimes{});
    EXPECT_EQ(line.kind, c.kind);
    if (c.kind == LogLineKind::Packet) {
        EXPECT_EQ(line.utcMillis, c.utcMillis);
        EXPECT_EQ(line.packet, c.packet);
    }
}

// The time is judged before the packet: a good packet without a full, valid date and time is
// WithoutTime, and a good time followed by something else is NotPacket. The time must be set off
// from the text, so "00ZN0CALL" fails. A zone is applied before the range check: 00:30 at +01:00
// on the first day of year 0000 falls in the year before and is refused. What stands between time
// and packet, such as a port and R or T, is dropped.
INSTANTIATE_TEST_SUITE_P(
    Forms, TimestampedLineTest,
    testing::Values(
        TextCase{"IgateWithDirection", "2026-12-31 12:00:00.654 R N0CALL>APRS:!4903.50N/07201.75W-",
                 LogLineKind::Packet, noon + 654, "N0CALL>APRS:!4903.50N/07201.75W-"},
        TextCase{"IgateWithPortAndDirection",
                 "2026-12-31 12:00:00.654 OH2MQK-1  T N0CALL>APRS,WIDE2-1:>on air",
                 LogLineKind::Packet, noon + 654, "N0CALL>APRS,WIDE2-1:>on air"},
        TextCase{"IsoUtc", "2026-12-31T12:00:00Z N0CALL>APRS:>x y", LogLineKind::Packet, noon,
                 "N0CALL>APRS:>x y"},
        TextCase{"IsoWithOffset", "2026-12-31T13:00:00.5+01:00 N0CALL>APRS:>x", LogLineKind::Packet,
                 noon + 500, "N0CALL>APRS:>x"},
        TextCase{"Compact", "20261231120000: N0CALL>APRS:>x", LogLineKind::Packet, noon,
                 "N0CALL>APRS:>x"},
        TextCase{"BytesKept", "20261231120000: N0CALL>APRS:>\x80\xff\x01 z", LogLineKind::Packet,
                 noon, "N0CALL>APRS:>\x80\xff\x01 z"},
        TextCase{"BareLine", "N0CALL>APRS:>x", LogLineKind::WithoutTime, 0, ""},
        TextCase{"TimeOnly", "12:00:00 N0CALL>APRS:>x", LogLineKind::WithoutTime, 0, ""},
        TextCase{"BadDate", "2026-02-30 12:00:00 N0CALL>APRS:>x", LogLineKind::WithoutTime, 0, ""},
        TextCase{"TimeRunsIntoText", "2026-12-31T12:00:00ZN0CALL>APRS:>x", LogLineKind::WithoutTime,
                 0, ""},
        TextCase{"Junk", std::string("\x00\x13\xfe\x7f garbage", 12), LogLineKind::WithoutTime, 0,
                 ""},
        TextCase{"ZonePastTheYear0000", "0000-01-01T00:30:00+01:00 N0CALL>APRS:>x",
                 LogLineKind::WithoutTime, 0, ""},
        TextCase{"ServerComment", "2026-12-31T12:00:00Z # aprsc 2.1.14 31 Dec 2026",
                 LogLineKind::NotPacket, 0, ""},
        TextCase{"NoSource", "2026-12-31T12:00:00Z >APRS:x", LogLineKind::NotPacket, 0, ""},
        TextCase{"Blank", " \t ", LogLineKind::Blank, 0, ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(TimestampedLine, ReadsZonelessTimesOnTheLocalClockWhenTold)
{
    // Minutes east of UTC. The zone is declared before LogTimes, which keeps its address.
    const FixedOffsetZone berlin(60);
    const LogTimes local{true, &berlin};
    // Local midnight of New Year is still the old year in UTC; a named zone stays as named.
    EXPECT_EQ(readTimestampedLine("2027-01-01 00:30:00 N0CALL>APRS:>x", local).utcMillis,
              1798761600000 - 30 * 60000);
    EXPECT_EQ(readTimestampedLine("20270101003000: N0CALL>APRS:>x", local).utcMillis,
              1798761600000 - 30 * 60000);
    EXPECT_EQ(readTimestampedLine("2026-12-31T12:00:00Z N0CALL>APRS:>x", local).utcMillis, noon);
    // The same text without the local setting is taken as UTC, so 00:30 is half an hour after the
    // New Year instead of half an hour before it.
    EXPECT_EQ(readTimestampedLine("2027-01-01 00:30:00 N0CALL>APRS:>x", LogTimes{}).utcMillis,
              1798761600000 + 30 * 60000);
}

// The header and rows as Dire Wolf 1.6 wrote them for packets made with gen_packets.
constexpr const char* header =
    "chan,utime,isotime,source,heard,level,error,dti,name,symbol,latitude,longitude,speed,"
    "course,altitude,frequency,offset,tone,system,status,telemetry,comment";

// One CSV row, the monitor line expected from it and the values the decoder should read back. For
// kinds other than Packet the test stops after the kind, so the rest is filler.
struct CsvCase {
    const char* name;
    const char* row;
    LogLineKind kind;
    const char* packet;
    // What the packet decodes to.
    const char* station;
    double latitude;
    double longitude;
    double knots;
    double course;
    double feet;
};

class DireWolfRowTest : public testing::TestWithParam<CsvCase> { };

// The sign is carried by the degrees alone; minutes and seconds add to the size. signbit also sees
// the sign of -0.0, so a place less than one degree south or west keeps its side, where a test for
// < 0 would lose it. Example: -72, 1, 45 gives -(72 + 1/60 + 45/3600) = -72.029167.
double degreesOf(double degrees, double minutes, double seconds)
{
    const double size = std::fabs(degrees) + minutes / 60 + seconds / 3600;
    return std::signbit(degrees) ? -size : size;
}

TEST_P(DireWolfRowTest, WritesAMonitorLineThatDecodesToTheSameStation)
{
    const CsvCase& c = GetParam();
    const LogLine line = DireWolfCsv(header).readRow(c.row);
    ASSERT_EQ(line.kind, c.kind);
    if (c.kind != LogLineKind::Packet)
        return;
    // The utime column, 1798761852 seconds, in milliseconds: 2027-01-01T00:04:12Z. The Packet rows
    // in the table share it.
    EXPECT_EQ(line.utcMillis, 1798761852000);
    EXPECT_EQ(line.packet, c.packet);

    Decoder decoder;
    decoder.initDecoder();
    std::string packet = line.packet;
    ASSERT_TRUE(decoder.decodeLine(packet)) << packet;
    const PacketFields& fields = decoder.fields();
    EXPECT_EQ(fields.stationName, c.station);
    // The line holds hundredths of a minute, so rounding may move a position by up to 0.005 / 60 =
    // 0.000083 degrees, just within this tolerance.
    EXPECT_NEAR(degreesOf(fields.latDegrees, fields.latMinutes, fields.latSeconds), c.latitude,
                0.0001);
    EXPECT_NEAR(degreesOf(fields.lonDegrees, fields.lonMinutes, fields.lonSeconds), c.longitude,
                0.0001);
    EXPECT_DOUBLE_EQ(fields.speed, c.knots);
    EXPECT_DOUBLE_EQ(fields.course, c.course);
    // The column is in metres and the line in whole feet: 376.1 / 0.3048 = 1233.9, written as
    // 001234.
    EXPECT_NEAR(fields.altitude, c.feet, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DireWolfRowTest,
    testing::Values(
        CsvCase{"PositionWithQuotedComment",
                "0,1798761852,2027-01-01T00:04:12Z,N0CALL-9,N0CALL-9,50(26/25),0,!,N0CALL-9,/>,"
                "49.058333,-72.029167,36.0,88.0,376.1,,,,\"Generic, (obsolete. Digis should use "
                "APNxxx instead)\",,,\" Hello, \"\"world\"\"\"",
                LogLineKind::Packet,
                "N0CALL-9>APRS:!4903.50N/07201.75W>088/036/A=001234 Hello, \"world\"", "N0CALL-9",
                49.058333, -72.029167, 36, 88, 1234},
        // The object's motion is in the line; the decoder reads none of an object's.
        CsvCase{"Object",
                "0,1798761852,2027-01-01T00:04:12Z,N0CALL,N0CALL,50(26/25),0,;,LEADER,/>,"
                "49.058333,-72.029167,36.0,88.0,,,,,\"Generic\",,,",
                LogLineKind::Packet, "N0CALL>APRS:;LEADER   *010004z4903.50N/07201.75W>088/036",
                "LEADER", 49.058333, -72.029167, 0, 0, 0},
        CsvCase{"Item",
                "0,1798761852,2027-01-01T00:04:12Z,N0CALL,N0CALL,50(26/26),0,),AID #2,/A,"
                "49.058333,-72.029167,,,,,,,\"Generic\",,,",
                LogLineKind::Packet, "N0CALL>APRS:)AID #2!4903.50N/07201.75WA", "AID #2", 49.058333,
                -72.029167, 0, 0, 0},
        CsvCase{"SouthEastAlternateTable",
                "0,1798761852,2027-01-01T00:04:12Z,W1AW,W1AW,50(26/24),0,=,W1AW,\\-,-51.500000,"
                "0.166667,,,,,,,\"Generic\",,,",
                LogLineKind::Packet, "W1AW>APRS:!5130.00S\\00010.00E-", "W1AW", -51.5, 0.166667, 0,
                0, 0},
        CsvCase{"MicENorthCourseMinutesCarry",
                "0,1798761852,2027-01-01T00:04:12Z,N0CALL-2,N0CALL-2,49(25/26),0,`,N0CALL-2,/j,"
                "42.9999999,-12.129000,20.0,0.0,,,,,Kenwood TM-D700,In Service,,Mic-E",
                LogLineKind::Packet, "N0CALL-2>APRS:!4300.00N/01207.74Wj360/020Mic-E", "N0CALL-2",
                43, -12.129, 20, 360, 0},
        CsvCase{"StatusWithoutPosition",
                "0,1798761852,2027-01-01T00:04:12Z,N0CALL,N0CALL,50(26/25),0,>,N0CALL,/ ,,,,,,,,,"
                "\"Generic\",,,status only",
                LogLineKind::WithoutPosition, "", "", 0, 0, 0, 0, 0},
        CsvCase{"NoTime",
                "0,,,N0CALL,N0CALL,50(26/25),0,!,N0CALL,/>,49.058333,-72.029167,,,,,,,,,,",
                LogLineKind::WithoutTime, "", "", 0, 0, 0, 0, 0},
        // A millisecond count in the seconds column: some 58,000 years on, no time.
        CsvCase{"TimeBeyondTheYear9999",
                "0,1778691816752,,N0CALL,N0CALL,50,0,!,N0CALL,/>,49.058333,-72.029167,,,,,,,,,,",
                LogLineKind::WithoutTime, "", "", 0, 0, 0, 0, 0},
        CsvCase{"SourceThatIsNoCall",
                "0,1798761852,,N0 CALL>X,N0CALL,50,0,!,N0CALL,/>,49.058333,-72.029167,,,,,,,,,,",
                LogLineKind::NotPacket, "", "", 0, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

TEST(DireWolfCsv, FindsItsColumnsByName)
{
    // The same row with the columns in another order, and a repeated header skipped.
    const DireWolfCsv csv("source,latitude,longitude,utime,chan");
    const LogLine line = csv.readRow("N0CALL,49.5,-72.5,1798761852,0");
    ASSERT_EQ(line.kind, LogLineKind::Packet);
    // Without a symbol column the line gets table "/" and code "/", the two characters around the
    // longitude.
    EXPECT_EQ(line.packet, "N0CALL>APRS:!4930.00N/07230.00W/");
    // An altitude alone, without a course and speed, where the decoder still reads it.
    const DireWolfCsv withAltitude("utime,source,latitude,longitude,altitude");
    const LogLine high = withAltitude.readRow("1798761852,N0CALL,49.5,-72.5,-10");
    // -10 m is -32.8 feet, rounded to -33. The minus sign takes one of the six places after "A=".
    // The first slash after W is the symbol code, the second begins the altitude.
    EXPECT_EQ(high.packet, "N0CALL>APRS:!4930.00N/07230.00W//A=-00033");
    Decoder decoder;
    decoder.initDecoder();
    std::string packet = high.packet;
    ASSERT_TRUE(decoder.decodeLine(packet));
    EXPECT_NEAR(decoder.fields().altitude, -33, 0.5);
    // A header met among the rows has a kind of its own, so it is not mistaken for a row with a
    // bad time.
    EXPECT_EQ(DireWolfCsv(header).readRow(header).kind, LogLineKind::Header);
}

}  // namespace
