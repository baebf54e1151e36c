// Moving the video rebuilds the stations as they were at the new position: the same table,
// cell for cell, as feeding every recorded line from the start up to there.

#include "FakeMediaClock.h"
#include "base/LocaleTexts.h"
#include "base/NumberText.h"
#include "pipeline/PacketPipeline.h"
#include "recording/RecordingControl.h"
#include "support/FixedClock.h"
#include "support/PipelineSpy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

using namespace StationColumn;
using testing::ElementsAreArray;

namespace {

// Keeps only the last two decimal digits, with a leading zero: 7 gives "07" and 145 gives "45". A
// caller that needs the hundreds passes value / 100 separately.
std::string twoDigits(unsigned value)
{
    return std::string(1, char('0' + value / 10 % 10)) + char('0' + value % 10);
}

// A busy channel: `stations` stations heard in turn with positions, objects, weather, NMEA
// without a symbol, statuses without a position and names in two spellings; some lines
// arrive with positions below the one before (recorded again after a step back).
std::vector<std::pair<double, std::string>> busyChannel(unsigned stations, unsigned lines)
{
    std::vector<std::pair<double, std::string>> recorded;
    // The fixed seed gives the same lines on each run, so a failing position can be tried again.
    unsigned seed = 12345;
    // A call steps the shared seed and returns 15 of its upper bits, 0 to 32767. Adding or
    // removing a call therefore changes the lines that follow.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (unsigned i = 0; i < lines; ++i) {
        const unsigned s = next() % stations;
        // Station 37 becomes "ST0037-5": its hundreds, its last two digits and 37 % 16. The name
        // depends on s alone, so a station keeps it through the whole recording.
        const std::string call =
            "ST" + twoDigits(s / 100) + twoDigits(s) + "-" + std::to_string(s % 16);
        const std::string lat = "49" + twoDigits(next() % 60) + "." + twoDigits(next() % 100);
        const std::string lon = "072" + twoDigits(next() % 60) + "." + twoDigits(next() % 100);
        std::string line;
        switch (next() % 6) {
        case 0:
            line = call + ">APRS:>status only";
            break;
        case 1:
            line = call + ">GPSLK:$GPRMC,123519,A," + lat + "0,N," + lon + "0,W,022.4,084.4,230394";
            break;
        case 2: {
            std::string lower = call;
            // Only A to Z are shifted, so "ST0037-5" becomes "st0037-5", the second spelling of
            // the same station.
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
            line = lower + ">APRS:=" + lat + "N/" + lon + "W-lower case";
            break;
        }
        case 3:
            // With 60 stations, s % 40 makes some senders share an object: stations 3 and 43 both
            // report OBJ03.
            line = call + ">APRS:;OBJ" + twoDigits(s % 40) + "     *092311z" + lat + "N/" + lon +
                   "W>315/012";
            break;
        case 4:
            line = call + ">APRS:@092313z" + lat + "N/" + lon +
                   "W_220/004g005t073r000p000P000h50b09900";
            break;
        default:
            line = call + ">APRS,WIDE2-1:!" + lat + "N/" + lon + "W>045/0" + twoDigits(i % 100);
            break;
        }
        // One line per 0.1 of position, so 3000 lines reach from 0 to 299.9. About one in ten is
        // then put back by up to 4.9, and the max below stops it at 0.
        double position = 0.1 * i;
        if (next() % 10 == 0)
            position -= 0.1 * (next() % 50);
        // The position goes through its text form, so the number kept for the reference is the one
        // that reading the text gives.
        recorded.emplace_back(std::max(0.0, std::stod(numberText(position))), line);
    }
    return recorded;
}

std::vector<StationRow> rowsOf(const StationTable& table)
{
    std::vector<StationRow> rows;
    // Table rows and columns count from 1, the cells of a StationRow from 0.
    for (int row = 1; row <= table.rowCount(); ++row) {
        StationRow cells;
        for (int column = 1; column <= Count; ++column)
            cells[std::size_t(column - 1)] = table.cell(row, column);
        // Waypoint numbers are the map program's to hand out.
        cells[OziExplorerId - 1].clear();
        rows.push_back(cells);
    }
    return rows;
}

class ReplaySeekTest : public testing::Test {
protected:
    ReplaySeekTest()
    {
        control.gridSort = [this] { return sort; };
        spy.withdrawn = [this](const std::string& name) { removed.push_back(name); };
        spy.sent = [this](int row) { ++uploads[pipeline.table().cell(row, Name)]; };
    }

    void record(const std::vector<std::pair<double, std::string>>& lines)
    {
        recorded = lines;
        control.record("clip.wmv");
        for (const auto& [position, line] : lines) {
            media.set(position);
            // The window's way: the recorder's tap, then the pipeline.
            control.captureLine(line);
            pipeline.Processline(line, "AGWPE");
        }
        control.setMode(RecordingMode::Live);
        control.play("clip.wmv");
    }

    void moveTo(double position)
    {
        // Emptied before the tick, so the counts cover this move alone and not the recording or an
        // earlier move.
        uploads.clear();
        removed.clear();
        media.set(position);
        control.tick();
    }

    // The table that feeding every recorded line up to `position`, in position order (equal
    // positions in arrival order), then sorting as the grid is, gives.
    std::vector<StationRow> fedFromTheStart(double position) const
    {
        // A fresh pipeline with the same clock, locale and bias, so differences in the cells can
        // come only from the way the lines were replayed.
        PacketPipeline reference(clock, locale, 300);
        std::vector<std::size_t> order(recorded.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return recorded[a].first < recorded[b].first;
        });
        // A line exactly at the position counts as heard. At 299.95 that is the whole busy
        // channel, whose last position is at most 299.9.
        for (std::size_t i : order)
            if (recorded[i].first <= position)
                reference.Processline(recorded[i].second, std::string());
        // Column 0 means the grid is not sorted and the rows stay in order of arrival.
        if (sort.column != 0)
            reference.table().sortByColumn(sort.column, sort.ascending);
        return rowsOf(reference.table());
    }

    FixedClock clock;
    EnglishUsLocaleTexts locale;
    PacketPipeline pipeline{clock, locale, 300};
    FakeMediaClock media;
    RecordingControl control{media, pipeline};
    PipelineSpy spy{pipeline};
    GridSort sort;
    std::vector<std::pair<double, std::string>> recorded;
    std::map<std::string, int> uploads;
    std::vector<std::string> removed;
};

struct SeekCase {
    const char* name;
    GridSort sort;
    std::vector<double> positions;  // played to in turn, by ticks or jumps
};

// Adds the parameter to the fixture by a second base, so the TEST_F tests below can use the same
// fixture without one.
class SeekTableTest : public ReplaySeekTest, public testing::WithParamInterface<SeekCase> { };

TEST_P(SeekTableTest, TheTableEqualsFeedingEveryLineFromTheStartUpToThePosition)
{
    // More lines than are fed one by one, so that long jumps forward rebuild too.
    record(busyChannel(60, 3000));
    sort = GetParam().sort;
    for (double position : GetParam().positions) {
        SCOPED_TRACE(position);
        // Puts the table in the grid's order before the move, as a user's click would. The order
        // afterwards has to come from the control, which asks gridSort.
        if (sort.column != 0)
            pipeline.table().sortByColumn(sort.column, sort.ascending);
        moveTo(position);
        const std::vector<StationRow> expected = fedFromTheStart(position);
        // Two empty tables would be equal too, and the comparison would then prove nothing.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(rowsOf(pipeline.table()), expected);
        EXPECT_EQ(pipeline.mapStations().count(), pipeline.table().rowCount());
    }
}

// The steps differ in size on purpose: 5 to 290 passes some 2850 lines, 290 to 291 about ten, and
// 50 to 50.3 about three. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeekTableTest,
    testing::Values(SeekCase{"BackAndForth", {}, {150, 20, 299.95, 0.35, 100, 101.5, 60}},
                    SeekCase{"JumpForwardPastManyLines", {}, {5, 290, 291}},
                    SeekCase{"PlayingOnAfterAStepBack", {}, {200, 50, 50.3, 50.7, 51.2, 52}},
                    SeekCase{"SortedByName", {Name, true}, {250, 30, 10}},
                    SeekCase{"SortedByLatitudeDescending", {Latitude, false}, {250, 30, 299.95}},
                    SeekCase{"SortedByLastUpdated", {LastUpdated, true}, {180, 40}}),
    [](const testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

// Past the last line and back to the very start, and again: each time the table is the one
// feeding the lines up to there gives, and the map holds every station of the table where its
// row places it, found there by the map's spatial index.
TEST_F(ReplaySeekTest, TheVeryEndAndTheVeryStartLeaveTheTableAndTheMapWhole)
{
    record(busyChannel(60, 3000));
    for (double position : {1e9, 0.0, 299.9, 0.0}) {
        SCOPED_TRACE(position);
        moveTo(position);
        EXPECT_EQ(rowsOf(pipeline.table()), fedFromTheStart(position));
        const MapStations& map = pipeline.mapStations();
        ASSERT_EQ(map.count(), pipeline.table().rowCount());
        for (int row = 1; row <= pipeline.table().rowCount(); ++row) {
            const StationRecord& station = pipeline.table().record(row);
            const webMercator::UnitPoint at =
                webMercator::toUnit(station.latitude, station.longitude);
            std::vector<int> found;
            map.index().query({at.x, at.y, at.x, at.y}, found);
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](int i) {
                return map.station(i).id == station.id;
            })) << station.name;
        }
    }
}

TEST_F(ReplaySeekTest, AStationFirstHeardAfterThePositionIsAbsentAndItsWaypointDeleted)
{
    record({{1, "AAA>APRS:!4903.50N/07201.75W>"},
            {2, "BBB>APRS:!4904.50N/07202.75W>"},
            {3, "CCC>APRS:!4905.50N/07203.75W>"},
            {4, "AAA>APRS:!4906.50N/07201.75W>"}});
    moveTo(10);
    ASSERT_EQ(pipeline.table().rowCount(), 3);

    // Only the lines at 1 and 2 remain: AAA's first and BBB's. CCC came at 3, and AAA's second
    // line at 4 is undone.
    moveTo(2.5);
    ASSERT_EQ(pipeline.table().rowCount(), 2);
    EXPECT_EQ(pipeline.table().FindStationRow("CCC"), 0);
    // A miss is -1 here and 0 in the table, since map stations count from 0 and rows from 1.
    EXPECT_EQ(pipeline.mapStations().find("CCC"), -1);
    EXPECT_THAT(removed, ElementsAreArray({"CCC"}));
    // AAA moved back to where it was: one upload; BBB is as it was: none.
    EXPECT_EQ(uploads, (std::map<std::string, int>{{"AAA", 1}}));
    // 49 degrees 3.50 minutes is 49 + 3.5 / 60, the latitude of AAA's first line. The second would
    // give 49.1083.
    EXPECT_EQ(pipeline.table().cell(1, Latitude), "49.0583333333333");
}

TEST_F(ReplaySeekTest, EveryChangedStationIsUploadedOnceAndTheOthersKeepTheirWaypoint)
{
    record(busyChannel(60, 3000));
    moveTo(280);
    // Waypoint numbers as the map program handed them out.
    for (int row = 1; row <= pipeline.table().rowCount(); ++row)
        pipeline.table().setCell(row, OziExplorerId, std::to_string(100 + row));
    // Kept by name, because a rebuilt table may have its stations in other rows.
    std::map<std::string, std::string> idBefore;
    std::map<std::string, std::string> lineBefore;
    for (int row = 1; row <= pipeline.table().rowCount(); ++row) {
        idBefore[pipeline.table().cell(row, Name)] = pipeline.table().cell(row, OziExplorerId);
        lineBefore[pipeline.table().cell(row, Name)] = pipeline.table().cell(row, Line);
    }

    // Going back by 8 undoes about 80 lines among 60 stations and their objects, enough to change
    // some and leave others alone.
    moveTo(272);
    std::map<std::string, int> expectedUploads;
    int kept = 0;
    for (int row = 1; row <= pipeline.table().rowCount(); ++row) {
        const std::string& name = pipeline.table().cell(row, Name);
        const auto line = lineBefore.find(name);
        // A station counts as changed when its last line is another one than before the move.
        if (line == lineBefore.end() || line->second != pipeline.table().cell(row, Line)) {
            expectedUploads[name] = 1;
        } else {
            EXPECT_EQ(pipeline.table().cell(row, OziExplorerId), idBefore[name]) << name;
            ++kept;
        }
    }
    EXPECT_EQ(uploads, expectedUploads);
    // Both branches above must have been taken, or one half of the test would pass without
    // checking a station.
    EXPECT_GT(kept, 0);
    EXPECT_GT(expectedUploads.size(), 0u);
    std::vector<std::string> expectedRemoved;
    // The map gives its names in sorted order, so only `removed` needs sorting before the
    // comparison.
    for (const auto& [name, line] : lineBefore)
        if (pipeline.table().FindStationRow(name) == 0)
            expectedRemoved.push_back(name);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, expectedRemoved);
}

TEST_F(ReplaySeekTest, CheckMarksStayWithTheirStationNames)
{
    record({{1, "AAA>APRS:!4903.50N/07201.75W>"},
            {2, "BBB>APRS:!4904.50N/07202.75W>"},
            {3, "CCC>APRS:!4905.50N/07203.75W>"},
            {4, "BBB>APRS:!4907.50N/07202.75W>"},
            {5, "AAA>APRS:!4906.50N/07201.75W>"}});
    moveTo(10);
    sort = {Name, false};
    pipeline.table().sortByColumn(Name, false);
    StationTable& table = pipeline.table();
    // Rows are looked up by name, as the descending sort has put CCC in row 1, BBB in row 2 and
    // AAA in row 3.
    table.setCell(table.FindStationRow("AAA"), Monitor, "1");
    table.setCell(table.FindStationRow("BBB"), Track, "1");
    table.setCell(table.FindStationRow("CCC"), Monitor, "1");

    // CCC goes, so BBB moves to row 1 and AAA to row 2. Marks left with their row numbers would
    // show Monitor in row 1 and Track in row 2, the reverse of what is expected.
    moveTo(2.5);
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.cell(1, Name), "BBB");
    EXPECT_EQ(table.cell(1, Track), "1");
    EXPECT_EQ(table.cell(1, Monitor), "0");
    EXPECT_EQ(table.cell(2, Name), "AAA");
    EXPECT_EQ(table.cell(2, Monitor), "1");
    EXPECT_EQ(table.cell(2, Track), "0");
    // Both moved back; each is uploaded once, BBB with its Track mark for the moving map.
    EXPECT_EQ(uploads, (std::map<std::string, int>{{"AAA", 1}, {"BBB", 1}}));
}

TEST_F(ReplaySeekTest, TheSymbolOfAnEarlierLineStaysWhenTheLastLineCarriesNone)
{
    record({{1, "GPS1>APRS:!4903.50N/07201.75W>"},
            {2, "GPS1>GPSLK:$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394"},
            {3, "GPS1>APRS:!4903.50N\\07201.75Wk"}});
    // record() has already fed the third line with its symbol k. At 2.5 the symbol must come from
    // the first line and the Line cell from the second.
    moveTo(2.5);
    const int station = pipeline.mapStations().find("GPS1");
    // An assertion that ends the test, since the index is used on the next line and -1 is no
    // station.
    ASSERT_GE(station, 0);
    EXPECT_EQ(pipeline.mapStations().station(station).symbol.code, '>');
    EXPECT_EQ(pipeline.table().cell(1, Line), recorded[1].second);
}

}  // namespace

namespace {

StationKind kindAfterSeek(const PacketPipeline& pipeline, const std::string& name)
{
    return pipeline.table().record(pipeline.table().FindStationRow(name)).kind();
}

// A seek feeds only a station's last line; a station that moved before it and stands still
// since still reads as moving, on the map too, and one that had not moved yet as fixed.
TEST_F(ReplaySeekTest, AStationThatMovedBeforeItsLastLineStaysMovingAfterASeek)
{
    record({{1, "AAA>APRS:!4903.50N/07201.75W>"},
            {1.5, "BBB>APRS:!4904.50N/07202.75W-"},
            {2, "AAA>APRS:!4906.50N/07201.75W>"},
            {3, "AAA>APRS:!4906.50N/07201.75W>"},
            {4, "BBB>APRS:!4904.50N/07202.75W-"}});
    moveTo(10);
    // Back to a moment after the move: AAA's last line then shows it where it stood.
    moveTo(3.5);
    EXPECT_EQ(kindAfterSeek(pipeline, "AAA"), StationKind::Moving);
    EXPECT_EQ(kindAfterSeek(pipeline, "BBB"), StationKind::Fixed);
    EXPECT_TRUE(pipeline.mapStations().station(pipeline.mapStations().find("AAA")).isMoving());

    moveTo(1.7);
    EXPECT_EQ(kindAfterSeek(pipeline, "AAA"), StationKind::Fixed);
    EXPECT_FALSE(pipeline.mapStations().station(pipeline.mapStations().find("AAA")).isMoving());
}

}  // namespace
