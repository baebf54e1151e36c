/*
 * Drives the grid's click and double-click handlers against a real station table and the recording
 * library, then checks cells, uploaded rows and library calls. The upload callback notes the row
 * in `uploads` and then runs OziPlotStation, so a click can be followed from the grid down to the
 * recorded call. Until connect() has run, the link counts as not running, and a Track click
 * changes the table without reaching the library. Row 0 is the header; stations start at row 1.
 */
#include "ozi/GridActions.h"

#include "OziTestSupport.h"
#include "ozi/OziApi.h"
#include "ozi/OziUpload.h"

#include <gtest/gtest.h>

namespace {

// `actions` holds on to the table, the api, the link and, through its callbacks, both result
// lists. It stays the last member, so that it is built after them and destroyed before them.
class GridActionsTest : public testing::Test {
protected:
    GridActionsTest()
        : table(locale, 0),
          api(VISTREL_OZI_DOUBLE),
          library(VISTREL_OZI_DOUBLE),
          link(api),
          actions(table, api, link, [this](std::int32_t row) {
              // Noted before the upload, so a row counts even when OziPlotStation makes no library
              // call.
              uploads.push_back(row);
              OziPlotStation(table, api, link.OziExplorerRunning(), row);
          })
    {
        actions.movingMapStarted = [this](int result) { movingMapStarts.push_back(result); };
    }

    void connect()
    {
        library.reset("3.95.4", 1);
        runCheck(link);
        ASSERT_TRUE(link.OziExplorerRunning());
        // Empties the record of the check's own calls, so that tests can count and index the calls
        // of their clicks alone. The link keeps its result and stays connected.
        library.reset("", 1);
    }

    void addRows(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            addStation(table, {.name = name});
    }

    std::vector<std::string> column(int col) const
    {
        std::vector<std::string> values;
        for (int row = 1; row <= table.rowCount(); ++row)
            values.push_back(table.cell(row, col));
        return values;
    }

    int countCalls(const std::string& prefix) const
    {
        // A call counts when it starts with the prefix. A closing "|" pins the whole name:
        // "oziCreateWP|C|" would not match a waypoint named "CD".
        int count = 0;
        for (const std::string& call : library.calls())
            count += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    EnglishUsLocaleTexts locale;
    StationTable table;
    OziApi api;
    OziDouble library;
    ConnectionCheck link;
    std::vector<std::int32_t> uploads;
    // The results of the moving map's starts, as the window is told them.
    std::vector<int> movingMapStarts;
    GridActions actions;
};

TEST_F(GridActionsTest, CheckingTrackLeavesItTheOnlyCheckedRowAndStartsTheMovingMap)
{
    connect();
    addRows({"A", "B", "C", "D", "E"});
    for (int row = 1; row <= 5; ++row)
        table.setCell(row, StationColumn::Track, "1");

    // Every box is checked beforehand, so the four cleared ones must come from this click.
    actions.vaSpread1_ButtonClicked(StationColumn::Track, 3);

    EXPECT_EQ(column(StationColumn::Track), (std::vector<std::string>{"0", "0", "1", "0", "0"}));
    EXPECT_EQ(uploads, std::vector<std::int32_t>{3});
    EXPECT_EQ(countCalls("oziStartMMapi"), 1);
    // The start has to come before the upload, because the sentences a tracked row sends need a
    // moving map that is already running.
    EXPECT_EQ(library.calls().front(), "oziStartMMapi");
    EXPECT_EQ(movingMapStarts, std::vector<int>{0});
    EXPECT_EQ(countCalls("oziCreateWP|C|"), 1);
    // The tracked row feeds the moving map.
    EXPECT_EQ(countCalls("oziSendMMstring|$GPRMC"), 2);
    EXPECT_EQ(countCalls("oziSendMMstring|$GPGGA"), 2);
}

TEST_F(GridActionsTest, UncheckingTrackChangesNoOtherRow)
{
    connect();
    addRows({"A", "B", "C"});
    table.setCell(1, StationColumn::Track, "1");

    // The handler gets just a column and a row, so the new state of the box is what the cell
    // holds.
    actions.vaSpread1_ButtonClicked(StationColumn::Track, 2);  // row 2's box is now clear

    EXPECT_EQ(column(StationColumn::Track), (std::vector<std::string>{"1", "0", "0"}));
    // The row is still uploaded once, but untracked, so its waypoint goes out without sentences.
    EXPECT_EQ(uploads, std::vector<std::int32_t>{2});
    EXPECT_EQ(countCalls("oziStartMMapi"), 0);
    EXPECT_EQ(countCalls("oziSendMMstring"), 0);
    EXPECT_TRUE(movingMapStarts.empty());
}

TEST_F(GridActionsTest, TrackWhileDisconnectedStillClearsTheOtherBoxes)
{
    addRows({"A", "B"});
    table.setCell(1, StationColumn::Track, "1");
    table.setCell(2, StationColumn::Track, "1");
    // A number as if from an earlier upload: the "0" expected below shows that the upload step ran
    // and reset it.
    table.setCell(2, StationColumn::OziExplorerId, "5");

    actions.vaSpread1_ButtonClicked(StationColumn::Track, 2);

    EXPECT_EQ(column(StationColumn::Track), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(table.cell(2, StationColumn::OziExplorerId), "0");
    EXPECT_TRUE(library.calls().empty());
    EXPECT_TRUE(movingMapStarts.empty());
}

TEST_F(GridActionsTest, MonitorUploadsTheRowTwiceEitherWay)
{
    connect();
    addRows({"A", "B"});
    for (const char* value : {"1", "0"}) {
        // Both records are emptied for each value, otherwise the second pass would see four
        // uploads instead of two.
        uploads.clear();
        library.reset("", 1);
        table.setCell(2, StationColumn::Monitor, value);
        actions.vaSpread1_ButtonClicked(StationColumn::Monitor, 2);
        EXPECT_EQ(uploads, (std::vector<std::int32_t>{2, 2})) << value;
        EXPECT_EQ(countCalls("oziCreateWP|B|"), 2) << value;
    }
}

TEST_F(GridActionsTest, OtherColumnsUploadOnceAndRowsOutsideTheTableNothing)
{
    addRows({"A"});
    // The table has one row, so rows 2 and 5 lie outside it and this click accounts for the single
    // upload.
    actions.vaSpread1_ButtonClicked(StationColumn::Name, 1);
    actions.vaSpread1_ButtonClicked(StationColumn::Monitor, 2);
    actions.vaSpread1_DblClick(StationColumn::Name, 5);
    EXPECT_EQ(uploads, std::vector<std::int32_t>{1});
}

TEST_F(GridActionsTest, DoubleClickUploadsTheFirstRowOfThatNameThenTheRow)
{
    connect();
    addRows({"A", "n0call", "C"});
    // A second row of the same name can only come from a user edit or a sort of an
    // older table; the table itself never adds one.
    table.UpdateStation("X", 0, 1, 2, 3, 4, 5, "", "", "", 0, 37000, 0);
    table.setCell(4, StationColumn::Name, "N0CALL");

    actions.vaSpread1_DblClick(StationColumn::Latitude, 4);

    EXPECT_EQ(actions.callsign, "N0CALL");
    // The name lookup ignores case and meets row 2 first, then the clicked row follows. Each
    // upload is a delete and a create, which puts the deletes at calls 0 and 2, each with its own
    // row's spelling.
    EXPECT_EQ(uploads, (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(library.calls().at(0), "oziDeleteWpByName|n0call");
    EXPECT_EQ(library.calls().at(2), "oziDeleteWpByName|N0CALL");
}

TEST_F(GridActionsTest, HeaderDoubleClicksSortAndReverse)
{
    // Name, altitude and time all rank Alpha, bravo, charlie, while the rows are added in another
    // order. The expected lists therefore differ by direction alone, whichever column is sorted.
    const struct {
        const char* name;
        double altitude;
        CivilTime received;
    } stations[] = {
        {"bravo", 300, {2003, 12, 12, 10, 0, 0}},
        {"Alpha", 20, {2003, 12, 12, 9, 0, 0}},
        {"charlie", 1000, {2003, 12, 12, 11, 0, 0}},
    };
    for (const auto& s : stations)
        addStation(table, {.name = s.name, .altitude = s.altitude, .received = s.received});
    using Names = std::vector<std::string>;

    struct Step {
        int col;
        Names expected;
        bool ascending;
    };
    // The steps share one GridActions and must run in this order, as each builds on the column and
    // direction left by the one before. Compared as text, "1000" would sort before "20" and put
    // charlie first.
    const Step steps[] = {
        {StationColumn::Name, {"Alpha", "bravo", "charlie"}, true},
        {StationColumn::Name, {"charlie", "bravo", "Alpha"}, false},
        {StationColumn::Name, {"Alpha", "bravo", "charlie"}, true},
        // Another column keeps the direction; altitudes compare as numbers (20 < 300 < 1000).
        {StationColumn::Altitude, {"Alpha", "bravo", "charlie"}, true},
        {StationColumn::Altitude, {"charlie", "bravo", "Alpha"}, false},
        {StationColumn::Name, {"charlie", "bravo", "Alpha"}, false},
        // The hidden DateSerial column is taken as Last Updated: one key, so the second
        // double click reverses.
        {StationColumn::DateSerial, {"charlie", "bravo", "Alpha"}, false},
        {StationColumn::LastUpdated, {"Alpha", "bravo", "charlie"}, true},
    };
    for (const Step& step : steps) {
        actions.vaSpread1_DblClick(step.col, 0);
        EXPECT_EQ(column(StationColumn::Name), step.expected) << "column " << step.col;
        EXPECT_EQ(actions.sortAscending(), step.ascending) << "column " << step.col;
    }
    EXPECT_EQ(actions.sortColumn(), StationColumn::LastUpdated);
    EXPECT_TRUE(uploads.empty());
}

}  // namespace
