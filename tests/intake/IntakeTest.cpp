/*
 * Feeds raw packet lines to the intake and checks what lands in the station table: cells,
 * description text, row colour and the record's comment. Most tests go through the fixture's
 * process(), which calls read(), writes a Position result with UpdateStation itself and leaves a
 * trail in log; two tests call Processline on a table of their own instead. The clock stands
 * still, so the heard text and the times are fixed strings. Decoder, table and intake live for one
 * test: counters and rows start afresh in each test but carry over between the lines of a loop.
 */
#include "intake/PacketIntake.h"

#include "aprs/Decoder.h"
#include "base/LocaleTexts.h"
#include "base/NumberText.h"
#include "intake/StationTable.h"
#include "support/FixedClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace StationColumn;
using namespace std::string_literals;

// Minutes to add to local time to get UTC: 300 puts 13:42:07 local at 18:42:07 UTC. FixedClock has
// the same default, and the two must agree for the expected UTC values to hold.
constexpr int bias = 300;
// The fixed clock's time as it stands at the end of a description. The closing CR LF belongs to it
// and lineText() relies on its length, so it must change together with the clock.
const std::string heard = "Last Heard: 12/14/2003 1:42:07 PM\r\n";
// Short enough to be shown on one line: the limit is 40 characters, which leaves 8 for a test to
// add.
const std::string plain = "N0CALL>APRS:!4903.50N/07201.75W-";  // 32 characters, no motion

class IntakeTest : public testing::Test {
protected:
    // Runs after the members below are constructed and before any line is read.
    IntakeTest() { decoder.initDecoder(); }

    // The pipeline's way with a line: read it, then write what it placed.
    bool process(const std::string& line, const std::string& datasource, double TimeDate = 0,
                 std::int16_t TimeOffset = 0)
    {
        // Reading and writing are separate steps here, so a test can see in log whether a line led
        // to a write.
        const IntakeResult read = intake.read(line, datasource, TimeDate, TimeOffset);
        // Logged whatever the outcome, so a line that yields nothing still leaves exactly one
        // entry.
        log.push_back("turn " + intake.activityCaption());
        if (read.outcome == IntakeResult::Outcome::Position)
            log.push_back("write " + table.cell(table.UpdateStation(read.report), Name));
        else if (read.outcome == IntakeResult::Outcome::Killed)
            log.push_back("killed " + read.report.name);
        // True for every outcome; a test learns what happened from log and the table.
        return true;
    }

    // The description's line part, between the leading CR LF and the heard text.
    std::string lineText(int row) const
    {
        // The layout is CR LF, line part, CR LF, heard text. For an unbroken line of 32 characters
        // that is 2 + 32 + 2 + 35 = 71, and 71 - 2 - 2 - 35 gives back the 32. Weather or motion
        // text stays in the result, as it stands before the heard text.
        const std::string& description = table.cell(row, Description);
        EXPECT_EQ(description.substr(0, 2), "\r\n");
        EXPECT_GE(description.size(), heard.size() + 4);
        return description.substr(2, description.size() - 2 - 2 - heard.size());
    }

    // Members are constructed in this order. The intake takes the other four objects and the table
    // takes the locale, so both have to come after what they are given.
    Decoder decoder;
    EnglishUsLocaleTexts locale;
    FixedClock clock;
    StationTable table{locale, bias};
    PacketIntake intake{decoder, table, clock, locale, bias};
    std::vector<std::string> log;
};

TEST_F(IntakeTest, PositionWithMotionGivesTheFullRow)
{
    // Over the limit of 40, so the description breaks the line after half of it: 28 characters,
    // ending in 4903.50. The Line column keeps it in one piece.
    const std::string line = "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234";
    ASSERT_EQ(line.size(), 56u);
    EXPECT_TRUE(process(line, "AGWPE"));

    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.cell(1, Description),
              "\r\nN0CALL>APRS,WIDE2-1:!4903.50\r\n   N/07201.75W>090/036/A=001234"
              "\r\nSpeed 36 knots, Course 90 degrees, Altitude 1234 "
              "\r\nLast Heard: 12/14/2003 1:42:07 PM\r\n");
    EXPECT_EQ(table.cell(1, Colour), "8454016");
    EXPECT_EQ(table.cell(1, Name), "N0CALL");
    EXPECT_EQ(table.cell(1, SymbolNumber), "0");
    // Degrees plus minutes / 60, negative for south and west: 49 + 3.50 / 60 = 49.0583333333333
    // and -(72 + 1.75 / 60) = -72.0291666666667.
    EXPECT_EQ(table.cell(1, Latitude), "49.0583333333333");
    EXPECT_EQ(table.cell(1, Longitude), "-72.0291666666667");
    EXPECT_EQ(table.cell(1, Altitude), "1234");
    EXPECT_EQ(table.cell(1, Speed), "36");
    EXPECT_EQ(table.cell(1, Heading), "90");
    EXPECT_EQ(table.cell(1, LastUpdated), "12/14/2003 1:42:07 PM Local");
    // The moment in UTC, 300 minutes ahead of the local time in the column before it.
    EXPECT_EQ(table.cell(1, DateSerial), numberText(clock.nowUtc()));
    EXPECT_EQ(table.cell(1, DataSource), "AGWPE");
    EXPECT_EQ(table.cell(1, Line), line);
    EXPECT_EQ(log, (std::vector<std::string>{"turn \\", "write N0CALL"}));
}

TEST_F(IntakeTest, TheRecordKeepsWhatTheStationSaidLast)
{
    // All three lines carry the same callsign, so they go to one row and one record.
    process("N0CALL>APRS:!4903.50N/07201.75W>Going home", "AGWPE");
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.record(1).comment, "Going home");
    // A report that says nothing leaves the last words standing; new words replace them.
    process("N0CALL>APRS:!4903.60N/07201.75W>", "AGWPE");
    EXPECT_EQ(table.record(1).comment, "Going home");
    process("N0CALL>APRS:!4903.70N/07201.75W>At home", "AGWPE");
    EXPECT_EQ(table.record(1).comment, "At home");
    // The grid's columns are as they were: the words are in the record only.
    EXPECT_EQ(table.cell(1, Line), "N0CALL>APRS:!4903.70N/07201.75W>At home");
}

TEST_F(IntakeTest, LineWithoutPositionOnlyTurnsTheIndicatorAndCounts)
{
    // A status, a bulletin, text with no header, nothing at all, and a position with no sender. A
    // row needs both a sender and a position, so none of these makes one.
    for (const std::string& line : {"N0CALL>APRS:>Back soon"s, "N0CALL>APRS::BLN1     :Net at 8"s,
                                    "not a packet"s, ""s, "!4903.50N/07201.75W-"s}) {
        log.clear();
        // The decoder keeps counting through the loop, so each line is measured against the value
        // just before it.
        const std::int32_t received = decoder.packetsReceived();
        EXPECT_TRUE(process(line, "TNC"));
        EXPECT_EQ(table.rowCount(), 0);
        EXPECT_EQ(log.size(), 1u) << line;
        // Text that is no packet still counts as received; of these lines only the empty one does
        // not.
        EXPECT_EQ(decoder.packetsReceived(), received + (line.size() > 2 ? 1 : 0));
    }
}

TEST_F(IntakeTest, IndicatorCyclesThroughFourCaptions)
{
    EXPECT_EQ(intake.activityCaption(), "-");
    std::vector<std::string> captions;
    // Six lines take the caption past the end of its cycle of four, so the first two captions come
    // round again. A single letter is enough: turning does not depend on the line being a packet.
    for (int i = 0; i < 6; ++i) {
        process("x", "");
        captions.push_back(intake.activityCaption());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"\\", "|", "/", "-", "\\", "|"}));
}

// A line is one packet: what follows an unwanted character is the rest of its comment, and
// decoded on its own it would let any comment place a station for any callsign.
TEST_F(IntakeTest, TextAfterAnUnwantedCharacterNeverBecomesAStation)
{
    const std::string a = "AAA>APRS:!4903.50N/07201.75W-";
    const std::string b = "BBB>APRS:!4904.50N/07202.75W-";
    // The cases differ only in what stands between the two packets. The first byte above 127
    // already ends the packet, so in the e acute case "caf" stays with AAA and the rest is not
    // decoded.
    const struct {
        const char* name;
        std::string between;
    } cases[] = {
        {"carriage return", "\r"},
        {"line feed", "\n"},
        {"control character", "\x01"},
        {"UTF-8 e acute", "caf\xc3\xa9 "},
        {"UTF-8 no-break space", "\xc2\xa0"},
        {"byte 255", "\xff"},
        {"several", "\xc3\xa9\r\n\x1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table and intake for each case, so a row left by one case cannot satisfy the next.
        // The decoder is shared, which is why its count is compared with the value before the
        // call.
        StationTable fresh{locale, bias};
        PacketIntake freshIntake{decoder, fresh, clock, locale, bias};
        const std::string line = a + c.between + b;
        const std::int32_t received = decoder.packetsReceived();
        // Unlike process(), this one call both reads the line and writes the row.
        freshIntake.Processline(line, "TNC");

        EXPECT_EQ(decoder.packetsReceived(), received + 1);
        ASSERT_EQ(fresh.rowCount(), 1);
        EXPECT_EQ(fresh.cell(1, Name), "AAA");
        EXPECT_EQ(fresh.cell(1, Latitude), "49.0583333333333");
        // Rows are numbered from 1, so 0 means the name is not in the table.
        EXPECT_EQ(fresh.FindStationRow("BBB"), 0);
        EXPECT_EQ(fresh.cell(1, Line), line);  // the line as it came, every byte included
        EXPECT_EQ(fresh.cell(1, DataSource), "TNC");
    }
}

TEST_F(IntakeTest, OnlyTheFirstPieceOfALineIsDecoded)
{
    const std::string p1 = "P1>APRS:!4903.50N/07201.75W-";
    const std::string p3 = "P3>APRS:!4905.50N/07201.75W-";
    const std::string p4 = "P4>APRS:!4906.50N/07201.75W-";
    // Three separators, a control code, a byte above 127 and a line feed, cut the line into four
    // pieces. P2 is a status and has no position to show; P3 and P4 are complete and would make
    // rows if they were decoded.
    const std::string line = p1 + "\x01" + "P2>APRS:>status" + "\xff" + p3 + "\n" + p4;
    process(line, "");
    EXPECT_EQ(log, (std::vector<std::string>{"turn \\", "write P1"}));
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.cell(1, Line), line);
    EXPECT_EQ(lineText(1), p1);
    // One line counts as one packet, however many pieces it falls into.
    EXPECT_EQ(decoder.packetsReceived(), 1);
}

TEST_F(IntakeTest, LettersAroundACarriageReturn)
{
    // The line has three characters, but its first piece is the single letter A. That is too short
    // to count as a packet, while the indicator turns all the same.
    process("A\rB", "");
    EXPECT_EQ(log, (std::vector<std::string>{"turn \\"}));
    EXPECT_EQ(decoder.packetsReceived(), 0);
}

TEST_F(IntakeTest, UnwantedCharactersAtTheStartAreSkipped)
{
    // Leading separators make no empty first piece: decoding begins at the first wanted character.
    // The Line column still gets them, and the CR at the end too.
    for (const std::string& start : {"\n"s, "\r\n"s, "\xc2\xa0\x01"s}) {
        log.clear();
        const std::string line = start + plain + "\r";
        process(line, "AGWPE");
        // The caption is read back from the intake because it moves on with each pass of the loop.
        EXPECT_EQ(log,
                  (std::vector<std::string>{"turn " + intake.activityCaption(), "write N0CALL"}));
        EXPECT_EQ(table.cell(1, Line), line);
        EXPECT_EQ(lineText(1), plain);
    }
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(decoder.packetsReceived(), 3);
}

TEST_F(IntakeTest, OnlyCodesBelow28AndAbove127SplitTheLine)
{
    struct Case {
        // Unsigned, so that 128, 200 and 255 stay above 127 where plain char is signed.
        unsigned char code;
        bool splits;
    };
    const Case cases[] = {{0, true},    {9, true},   {10, true},  {13, true},  {27, true},
                          {28, false},  {29, false}, {31, false}, {32, false}, {126, false},
                          {127, false}, {128, true}, {200, true}, {255, true}};
    for (const Case& c : cases) {
        log.clear();
        // 37 characters in all, under the limit of 40, so no line break gets mixed up with the
        // split. Appending a char also keeps code 0 as an ordinary character of the string.
        const std::string line = plain + "ab" + static_cast<char>(c.code) + "cd";
        process(line, "");
        // One turn and one write in every case: a split only shortens the comment, since the
        // position stands before it.
        ASSERT_EQ(log.size(), 2u) << "code " << int(c.code);
        EXPECT_EQ(table.cell(1, Line), line);
        EXPECT_EQ(lineText(1), c.splits ? plain + "ab" : line) << "code " << int(c.code);
    }
}

TEST_F(IntakeTest, LongLinesAreShownOnTwoLines)
{
    struct Case {
        std::string line;
        std::string shown;
    };
    // Both sides of the limit: 32 + 8 = 40 stays whole, while 32 + 9 = 41 breaks at 41 / 2 = 20
    // and leaves 21 for the second line. 80 breaks into 40 and 40. The second line is indented by
    // three spaces.
    const std::string forty = plain + "12345678";
    const std::string fortyOne = plain + "123456789";
    const std::string eighty = plain + std::string(48, 'x');
    const Case cases[] = {
        {forty, forty},
        {fortyOne, fortyOne.substr(0, 20) + "\r\n   " + fortyOne.substr(20)},
        {eighty, eighty.substr(0, 40) + "\r\n   " + eighty.substr(40)},
    };
    ASSERT_EQ(forty.size(), 40u);
    for (const Case& c : cases) {
        process(c.line, "");
        EXPECT_EQ(lineText(1), c.shown);
        // The colour of a row with neither motion nor weather.
        EXPECT_EQ(table.cell(1, Colour), "65535");
    }
}

TEST_F(IntakeTest, InnerPacketIsShownAndTheOuterLineKept)
{
    const std::string inner = "N0CALL>APRS,TCPIP:!4903.50N/07201.75W-";
    const std::string line = "IGATE>APRS,WIDE1-1:}" + inner;
    const std::string copy = line;
    process(line, "AGWPE");
    EXPECT_EQ(line, copy);
    EXPECT_EQ(table.cell(1, Name), "N0CALL");
    EXPECT_EQ(table.cell(1, Line), line);
    EXPECT_EQ(lineText(1), inner);
}

TEST_F(IntakeTest, CallersLineIsNeverChanged)
{
    // The lines cover a split, an inner packet long enough to be shown on two lines, and two lines
    // made of separators alone.
    for (const std::string& line : {plain + "\r" + plain, "X>Y:}" + plain + std::string(30, 'z'),
                                    "\x01\x02\x03"s, std::string(100, '\n')}) {
        const std::string copy = line;
        EXPECT_TRUE(process(line, "TNC"));
        EXPECT_EQ(line, copy);
    }
}

// information is what follows the header, and weather is the text expected ahead of the packet
// line, with its own CR LF at the end, or empty when there is none.
struct WeatherCase {
    const char* information;
    std::string weather;
    const char* colour;
};

TEST_F(IntakeTest, WeatherTextAndColour)
{
    // Celsius is (F - 32) * 5 / 9, so 072 gives 22.2222222222222, while the Fahrenheit figure is
    // shown as it was sent. Dots in the wind fields are passed on as they are. A temperature of
    // 000 gives no line, just like a missing one, but 032 gives one with 0C.
    const WeatherCase cases[] = {
        {"!4903.50N/07201.75W_220/005g010t072r000",
         "Wind Speed and Direction :: 005Knots 220Deg\r\n"
         "Temperature :: 072F or 22.2222222222222C\r\n",
         "8421631"},
        {"!4903.50N/07201.75W_220/005g010t000", "Wind Speed and Direction :: 005Knots 220Deg\r\n",
         "8421631"},
        {"!4903.50N/07201.75W_220/005g010", "Wind Speed and Direction :: 005Knots 220Deg\r\n",
         "8421631"},
        {"!4903.50N/07201.75W_.../...t-05",
         "Wind Speed and Direction :: ...Knots ...Deg\r\n"
         "Temperature :: -05F or -20.5555555555556C\r\n",
         "8421631"},
        // Fractional temperatures round to the even neighbour: 2.5 to 2, 3.5 to 4.
        {"!4903.50N/07201.75W_000/000t2.5",
         "Wind Speed and Direction :: 000Knots 000Deg\r\nTemperature :: 2.5F or "
         "-16.6666666666667C\r\n",
         "8421631"},
        {"!4903.50N/07201.75W_000/000t3.5",
         "Wind Speed and Direction :: 000Knots 000Deg\r\nTemperature :: 3.5F or "
         "-15.5555555555556C\r\n",
         "8421631"},
        {"!4903.50N/07201.75W_000/000t032",
         "Wind Speed and Direction :: 000Knots 000Deg\r\nTemperature :: 032F or 0C\r\n", "8421631"},
        // No "/" at the fifth place: no weather at all.
        {"!4903.50N/07201.75W_220x005t072", "", "65535"},
    };
    for (const WeatherCase& c : cases) {
        const std::string line = "WX>APRS:"s + c.information;
        process(line, "");
        ASSERT_EQ(table.rowCount(), 1) << c.information;
        // The weather lines come first, straight before the packet line.
        const std::string& description = table.cell(1, Description);
        // Comparing as far as the 3 characters WX> shows that nothing stands between the weather
        // and the packet line. Stopping there keeps the break in longer lines out of the
        // comparison.
        EXPECT_EQ(description.substr(0, 2 + c.weather.size() + 3), "\r\n" + c.weather + "WX>")
            << c.information;
        EXPECT_EQ(table.cell(1, Colour), c.colour) << c.information;
    }
}

struct MotionCase {
    const char* information;
    const char* motion;  // empty when no motion text is expected
    const char* colour;
};

TEST_F(IntakeTest, MotionTextAndColour)
{
    // A speed, course or altitude above zero is enough for the text and its colour. All zero, or
    // an altitude below zero without speed and course, gives neither. Halves go up here, unlike in
    // the weather text: course 8.5 becomes 9 and altitude 1234.5 becomes 1235, while speed keeps
    // its 2.5.
    const MotionCase cases[] = {
        {"!4903.50N/07201.75W>090/036/A=001234",
         "Speed 36 knots, Course 90 degrees, Altitude 1234 ", "8454016"},
        {"!4903.50N/07201.75W>000/000/A=1234.5", "Speed 0 knots, Course 0 degrees, Altitude 1235 ",
         "8454016"},
        {"!4903.50N/07201.75W>8.5/2.5", "Speed 2.5 knots, Course 9 degrees, Altitude 0 ",
         "8454016"},
        {"!4903.50N/07201.75W>001/000", "Speed 0 knots, Course 1 degrees, Altitude 0 ", "8454016"},
        {"!4903.50N/07201.75W>000/001", "Speed 1 knots, Course 0 degrees, Altitude 0 ", "8454016"},
        {"!4903.50N/07201.75W>000/000", "", "65535"},
        {"!4903.50N/07201.75W>000/000/A=-00100", "", "65535"},
    };
    for (const MotionCase& c : cases) {
        const std::string line = "MV>APRS:"s + c.information;
        process(line, "");
        const std::string motion = *c.motion ? "\r\n"s + c.motion : ""s;
        const std::string shown = lineText(1);
        // The broken lines here have 44 characters and break at 22, so the break never falls among
        // the last 10. Where no motion is expected, this checks that the packet line is the last
        // thing before the heard text.
        const std::string expectedEnd = line.substr(line.size() - 10) + motion;
        ASSERT_GE(shown.size(), expectedEnd.size());
        EXPECT_EQ(shown.substr(shown.size() - expectedEnd.size()), expectedEnd) << c.information;
        EXPECT_EQ(table.cell(1, Colour), c.colour) << c.information;
    }
}

TEST_F(IntakeTest, CoordinatesAreSignedDecimalDegrees)
{
    struct Case {
        const char* information;
        const char* latitude;
        const char* longitude;
    };
    // South and west turn the value negative: 33 + 52.12 / 60 with S gives -33.8686666666667, and
    // 151 + 12.34 / 60 with E gives 151.205666666667.
    const Case cases[] = {
        {"!0030.00S/00030.00W-", "-0.5", "-0.5"},
        {"!0030.00N/00030.00E-", "0.5", "0.5"},
        {"!4903.50N/07201.75E-", "49.0583333333333", "72.0291666666667"},
        {"!3352.12S/15112.34E-", "-33.8686666666667", "151.205666666667"},
    };
    for (const Case& c : cases) {
        process("C>APRS:"s + c.information, "");
        EXPECT_EQ(table.cell(1, Latitude), c.latitude) << c.information;
        EXPECT_EQ(table.cell(1, Longitude), c.longitude) << c.information;
    }
}

// Only a third-party packet (information field "}" and the inner packet) puts another
// station on the map; ":}" in a comment or message is text. Positions beyond the poles or
// the date line make no row.
TEST_F(IntakeTest, RowsComeOnlyFromTheSenderOrAThirdPartyPacketOnTheGlobe)
{
    struct Case {
        const char* name;
        std::string line;
        std::vector<std::string> rows;  // name, latitude, longitude of each row
    };
    // The limits themselves are still on the globe: 90 and -180 make a row, while 18000.01E, a
    // hundredth of a minute further, does not.
    const Case cases[] = {
        {"comment naming another station",
         "N0CALL>APRS:!4903.50N/07201.75W-see:}EVIL>APRS:!1000.00N/01000.00E-",
         {"N0CALL", "49.0583333333333", "-72.0291666666667"}},
        {"comment ending in :}",
         "N0CALL>APRS:!4903.50N/07201.75W-Hi :}",
         {"N0CALL", "49.0583333333333", "-72.0291666666667"}},
        {"third-party packet from an igate",
         "KB1XYZ-10>APDW16,WIDE2-1:}N0CALL-9>APRS,TCPIP,KB1XYZ-10*:!4903.50N/07201.75W>",
         {"N0CALL-9", "49.0583333333333", "-72.0291666666667"}},
        {"message with :}", "N0CALL>APRS::BLN1     :see:}EVIL>APRS:!1000.00N/01000.00E-", {}},
        {"at the north pole on the date line",
         "N0CALL>APRS:!9000.00N/18000.00W-",
         {"N0CALL", "90", "-180"}},
        {"latitude 99", "N0CALL>APRS:!9900.00N/07201.75W-", {}},
        {"beyond the date line", "N0CALL>APRS:!4903.50N/18000.01E-", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StationTable fresh{locale, bias};
        PacketIntake freshIntake{decoder, fresh, clock, locale, bias};
        freshIntake.Processline(c.line, "AGWPE");
        std::vector<std::string> rows;
        // Every row is collected, so an extra station would lengthen the list and fail the
        // comparison.
        for (int row = 1; row <= fresh.rowCount(); ++row) {
            rows.push_back(fresh.cell(row, Name));
            rows.push_back(fresh.cell(row, Latitude));
            rows.push_back(fresh.cell(row, Longitude));
        }
        EXPECT_EQ(rows, c.rows);
        // The Line column holds the outer header too when the packet is a third-party one. Without
        // a row there is no cell to read.
        if (!rows.empty()) {
            EXPECT_EQ(fresh.cell(1, Line), c.line);
        }
    }
}

TEST_F(IntakeTest, ReceptionTimeComesFromTheClockOrTheCaller)
{
    // Far from the clock's December 14, so the cells show which of the two times was used.
    const double given = dateValueFromCivil({2003, 12, 1, 6, 0, 0});
    const std::string later = "LATER>APRS:!4903.50N/07201.75W-";
    process(plain + "\r" + later, "", given, -60);

    // The caller's time goes with its own piece, shown on the local clock.
    const int row = table.FindStationRow("N0CALL");
    EXPECT_EQ(table.cell(row, LastUpdated), "12/1/2003 12:00:00 PM Local");
    // The given time plus the offset in days: -60 / 1440 moves 6:00 back to 5:00.
    EXPECT_EQ(table.cell(row, DateSerial), numberText(given - 60 / 1440.0));
    // The text after the control character is part of the same packet, not a station.
    EXPECT_EQ(table.FindStationRow("LATER"), 0);
    EXPECT_EQ(table.rowCount(), 1);
    // The heard text is always the current time.
    EXPECT_NE(table.cell(row, Description).find(heard), std::string::npos);
}

}  // namespace
