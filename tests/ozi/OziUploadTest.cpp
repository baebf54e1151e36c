/*
 * Checks what plotting a station row sends to the map program's library, in which order, and what
 * it writes back into the row. The fixture opens one test library twice: OziApi makes the calls
 * and OziDouble reads them back, as both handles reach the same instance. OziPlotStation takes its
 * values from the table's cells, creates the waypoint, stores the returned number in the row and,
 * for a tracked row, sends position sentences. The sentence builders and the number fields they
 * are made of are also tested directly.
 */
#include "ozi/OziUpload.h"

#include "OziTestSupport.h"
#include "ozi/OziApi.h"

#include <gtest/gtest.h>

namespace {

// Follows from the default StationValues: 14:30:05 on 12 December 2003, latitude 51.5 as 51
// degrees 30 minutes north, longitude -0.25 as 0 degrees 15 minutes west, speed 12 and course 270.
const std::string workedRmc = "$GPRMC,143005.000,A,5130.000,N,00015.000,W,12,270,121203,,\r\n";
const std::string recordedRmc = "$GPRMC,143005.000,A,5130.000,N,00015.000,W,12,270,121203,,\\r\\n";
// The time stays at zero although the row was received at 14:30:05, and no line end follows. The
// altitude of 1250 feet becomes 1250 * 0.3048 = 381.00 metres.
const std::string workedGga =
    "$GPGGA,000000.000,5130.000,N,00015.000,W,1,04,24.4,00381.00,M,,,,0000";

class OziUploadTest : public testing::Test {
protected:
    OziUploadTest() : table(locale, 0), api(VISTREL_OZI_DOUBLE), library(VISTREL_OZI_DOUBLE)
    {
        // Clears the record and numbers waypoints from 41, a value that cannot be mistaken for a
        // row number here.
        library.reset("", 41);
    }

    // Declared before the table, which is constructed with it: members are built in this order and
    // destroyed in reverse.
    EnglishUsLocaleTexts locale;
    StationTable table;
    OziApi api;
    OziDouble library;
};

TEST_F(OziUploadTest, TrackedRowReplacesItsWaypointAndSendsBothSentencesTwice)
{
    const int row = addStation(table, {.name = "N0CALL"});
    // This cell decides whether the sentences follow the waypoint; a row without it gets the
    // waypoint alone.
    table.setCell(row, StationColumn::Track, "1");

    OziPlotStation(table, api, true, row);

    // The delete comes first, so that plotting again replaces the waypoint of that name instead of
    // adding another. Arguments the row has no value for go out as -1.
    const std::vector<std::string> expected{
        "oziDeleteWpByName|N0CALL",
        "oziCreateWP|N0CALL|-1|51.5|-0.25|1250|-1|-1|-1|-1|-1|65535|-1|Fixed station|-1|-1|-1",
        "oziSendMMstring|" + recordedRmc,
        "oziSendMMstring|" + recordedRmc,
        "oziSendMMstring|" + workedGga,
        "oziSendMMstring|" + workedGga,
    };
    EXPECT_EQ(library.calls(), expected);
    // The number returned by oziCreateWP, kept as text.
    EXPECT_EQ(table.cell(row, StationColumn::OziExplorerId), "41");
}

TEST_F(OziUploadTest, TheCommentFollowsTheDescriptionOnALineOfItsOwn)
{
    const int row = addStation(table, {.name = "N0CALL"});
    OziPlotStation(table, api, true, row, "Going home");
    // This description already ends in CR LF, so the comment must follow without a second line
    // break; the first one had none and gets it added.
    table.setCell(row, StationColumn::Description, "Last Heard: 12/14/2003\r\n");
    OziPlotStation(table, api, true, row, "<b>73</b>");

    // The test library writes a CR LF it is given as the text \r\n.
    const std::vector<std::string> expected{
        "oziDeleteWpByName|N0CALL",
        "oziCreateWP|N0CALL|-1|51.5|-0.25|1250|-1|-1|-1|-1|-1|65535|-1|Fixed station\\r\\nGoing "
        "home|-1|-1|-1",
        "oziDeleteWpByName|N0CALL",
        "oziCreateWP|N0CALL|-1|51.5|-0.25|1250|-1|-1|-1|-1|-1|65535|-1|Last Heard: "
        "12/14/2003\\r\\n<b>73</b>|-1|-1|-1",
    };
    EXPECT_EQ(library.calls(), expected);
}

TEST_F(OziUploadTest, WorkedExampleSentencesByteForByte)
{
    const int row = addStation(table, {.name = "N0CALL"});
    EXPECT_EQ(gprmcSentence(table, row), workedRmc);
    EXPECT_EQ(gpggaSentence(table, row), workedGga);
}

TEST_F(OziUploadTest, FilterNamesGetNoAltitudeAndFlagZero)
{
    struct Case {
        std::string name;
        std::string expectedCreate;
    };
    // The match is on the leading capitals "FILTER": "filter-2" and the shorter "FILTE" keep their
    // altitude of 1250 and the flag -1, while a match sends -777 and 0.
    const Case cases[] = {
        {"FILTER-1",
         "oziCreateWP|FILTER-1|-1|51.5|-0.25|-777|-1|-1|-1|-1|-1|65535|0|Fixed station|-1|-1|-1"},
        {"FILTER",
         "oziCreateWP|FILTER|-1|51.5|-0.25|-777|-1|-1|-1|-1|-1|65535|0|Fixed station|-1|-1|-1"},
        {"filter-2",
         "oziCreateWP|filter-2|-1|51.5|-0.25|1250|-1|-1|-1|-1|-1|65535|-1|Fixed station|-1|-1|-1"},
        {"FILTE",
         "oziCreateWP|FILTE|-1|51.5|-0.25|1250|-1|-1|-1|-1|-1|65535|-1|Fixed station|-1|-1|-1"},
    };
    for (const Case& c : cases) {
        // The rows of earlier cases stay in the table, but their calls must not be in the record
        // compared below.
        library.reset("", 7);
        const int row = addStation(table, {.name = c.name});
        OziPlotStation(table, api, true, row);
        const std::vector<std::string> expected{"oziDeleteWpByName|" + c.name, c.expectedCreate};
        EXPECT_EQ(library.calls(), expected) << c.name;
    }
}

TEST_F(OziUploadTest, UntrackedRowSendsTheWaypointOnly)
{
    const int row = addStation(table, {.name = "N0CALL"});
    OziPlotStation(table, api, true, row);
    OziPlotStation(table, api, true, row);
    const std::vector<std::string> calls = library.calls();
    // Two calls for each plot, so index 2 is the second plot's delete. The assertion stops the
    // test before a shorter list is indexed.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2], "oziDeleteWpByName|N0CALL");
    // The first plot stored 41; the second overwrites it with its own number.
    EXPECT_EQ(table.cell(row, StationColumn::OziExplorerId), "42");
}

TEST_F(OziUploadTest, DisconnectedCallsNothingAndOnlyZeroesTheIdCell)
{
    const int row = addStation(table, {.name = "N0CALL"});
    // Tracked and with an old number, so that a stray call or a number left standing would show.
    table.setCell(row, StationColumn::Track, "1");
    table.setCell(row, StationColumn::OziExplorerId, "17");
    StationRow before;
    // Columns count from 1 and the array from 0, hence the shift by one here and below.
    for (int column = 1; column <= StationColumn::Count; ++column)
        before[column - 1] = table.cell(row, column);

    OziPlotStation(table, api, false, row);

    EXPECT_TRUE(library.calls().empty());
    before[StationColumn::OziExplorerId - 1] = "0";
    for (int column = 1; column <= StationColumn::Count; ++column)
        EXPECT_EQ(table.cell(row, column), before[column - 1]) << "column " << column;
}

TEST_F(OziUploadTest, RowOutsideTheTableDoesNothing)
{
    addStation(table, {.name = "N0CALL"});
    // Rows count from 1 and the table holds one, so 0 and 2 are the nearest rows outside it.
    OziPlotStation(table, api, true, 0);
    OziPlotStation(table, api, true, 2);
    EXPECT_TRUE(library.calls().empty());
}

TEST_F(OziUploadTest, CellsThatHoldNoNumberCountAsZero)
{
    const int row = addStation(table, {.name = "BAD", .description = "x"});
    table.setCell(row, StationColumn::Track, "1");
    table.setCell(row, StationColumn::Latitude, "abc");
    table.setCell(row, StationColumn::Longitude, "");
    // Has the form of a number but is too large for a double; the colour below likewise exceeds 32
    // bits. Both count as zero, not as the largest value.
    table.setCell(row, StationColumn::Altitude, "1e999");
    table.setCell(row, StationColumn::DateSerial, "--");
    table.setCell(row, StationColumn::Colour, "99999999999");

    OziPlotStation(table, api, true, row);

    const std::vector<std::string> calls = library.calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1], "oziCreateWP|BAD|-1|0|0|0|-1|-1|-1|-1|-1|0|-1|x|-1|-1|-1");
    // A date value of zero is midnight on 30 December 1899, hence 301299. Zero coordinates count
    // as north and east; speed and course keep their cells' values.
    EXPECT_EQ(gprmcSentence(table, row),
              "$GPRMC,000000.000,A,0000.000,N,00000.000,E,12,270,301299,,\r\n");
    EXPECT_EQ(gpggaSentence(table, row),
              "$GPGGA,000000.000,0000.000,N,00000.000,E,1,04,24.4,00000.00,M,,,,0000");
}

TEST_F(OziUploadTest, EmptySpeedAndHeadingGiveEmptyFields)
{
    const int row = addStation(table, {.name = "N0CALL"});
    // Unlike an empty coordinate, which counts as zero, an empty speed or heading leaves its field
    // empty between the commas.
    table.setCell(row, StationColumn::Speed, "");
    table.setCell(row, StationColumn::Heading, "");
    EXPECT_EQ(gprmcSentence(table, row),
              "$GPRMC,143005.000,A,5130.000,N,00015.000,W,,,121203,,\r\n");
}

TEST(CoordinateFieldTest, DegreesAndMinutes)
{
    struct Case {
        double value;
        std::string latitude;
        char north;
        std::string longitude;
        char east;
    };
    // The sign goes into the hemisphere letter and the digits come from the absolute value:
    // 52.123456 leaves 0.123456 * 60 = 7.40736 minutes, so "5207.407". Each value passes through
    // both functions, and for -179.5 the latitude's two degree digits widen to three.
    const Case cases[] = {
        {0, "0000.000", 'N', "00000.000", 'E'},
        {-5.5, "0530.000", 'S', "00530.000", 'W'},
        {7.25, "0715.000", 'N', "00715.000", 'E'},
        {-0.25, "0015.000", 'S', "00015.000", 'W'},
        {89.99999, "8959.999", 'N', "08959.999", 'E'},
        // 59.99999 minutes round up into the next degree, never to "60.000".
        {12.9999999, "1300.000", 'N', "01300.000", 'E'},
        {-179.5, "17930.000", 'S', "17930.000", 'W'},
        {52.123456, "5207.407", 'N', "05207.407", 'E'},
    };
    for (const Case& c : cases) {
        const CoordinateField latitude = latitudeField(c.value);
        const CoordinateField longitude = longitudeField(c.value);
        EXPECT_EQ(latitude.digits, c.latitude) << c.value;
        EXPECT_EQ(latitude.hemisphere, c.north) << c.value;
        EXPECT_EQ(longitude.digits, c.longitude) << c.value;
        EXPECT_EQ(longitude.hemisphere, c.east) << c.value;
    }
}

TEST(CoordinateFieldTest, AltitudeInMetres)
{
    // Feet times 0.3048, with two decimals and at least five digits before the point: 10 gives
    // 3.048, so "00003.05". The minus sign stands in front of the padding, and a value that rounds
    // to zero, such as -0.001, loses it.
    const std::pair<double, std::string> cases[] = {
        {0, "00000.00"},
        {1250, "00381.00"},
        {-100, "-00030.48"},
        {-0.001, "00000.00"},
        {328083.991666667, "100000.00"},
        {10, "00003.05"},
    };
    for (const auto& [feet, text] : cases)
        EXPECT_EQ(altitudeMetresField(feet), text) << feet;
}

}  // namespace
