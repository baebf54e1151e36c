/*
 * Checks the order in which a packet line reaches the table, the map model and the upload
 * callback, and what rebuild() and clear() leave behind. TableLog and the onStationWritten
 * callback can write into one shared vector, so the entries show which was told first. The tests
 * build their own pipelines on the fixture's fixed clock and locale, and detach the observer
 * before the local log goes away. rowsOf() copies a table's cells so that two pipelines can be
 * compared whole.
 */
#include "pipeline/PacketPipeline.h"

#include "base/LocaleTexts.h"
#include "base/NumberText.h"
#include "support/FixedClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace StationColumn;

constexpr int bias = 300;

// Writes into the log what the table tells its observer, so the test sees when a row was
// written compared with the upload.
class TableLog final : public StationTableObserver {
public:
    explicit TableLog(std::vector<std::string>& log) : log_(log) { }
    void rowAboutToBeAdded(int) override { }
    void rowAdded(int row) override { log_.push_back("table add " + std::to_string(row)); }
    void rowChanged(int row) override { log_.push_back("table write " + std::to_string(row)); }
    void rowsReordered() override { log_.push_back("table sort"); }
    void tableCleared() override { log_.push_back("table clear"); }

private:
    // A reference to the test's own vector, which must outlive this observer; the upload callback
    // appends to the same one.
    std::vector<std::string>& log_;
};

class PacketPipelineTest : public testing::Test {
protected:
    // Every row's cells, top to bottom.
    static std::vector<StationRow> rowsOf(const StationTable& table)
    {
        std::vector<StationRow> rows;
        for (int row = 1; row <= table.rowCount(); ++row) {
            StationRow cells;
            // Table columns count from 1 up to and including Count, while the StationRow array
            // counts from 0, hence the shift by one.
            for (int column = 1; column <= Count; ++column)
                cells[std::size_t(column - 1)] = table.cell(row, column);
            rows.push_back(cells);
        }
        return rows;
    }

    EnglishUsLocaleTexts locale;
    FixedClock clock;
};

TEST_F(PacketPipelineTest, AStationReachesTheTableThenTheMapModelThenTheUpload)
{
    PacketPipeline pipeline(clock, locale, bias);
    std::vector<std::string> log;
    TableLog tableLog(log);
    pipeline.table().setObserver(&tableLog);
    pipeline.onStationWritten = [&](std::int32_t row) {
        // The map model already holds the position the table row shows.
        const int station = pipeline.mapStations().find(pipeline.table().cell(row, Name));
        // A failed ASSERT leaves the callback but not the test. The upload entry is then missing,
        // so the comparison of the whole log fails too.
        ASSERT_GE(station, 0);
        EXPECT_DOUBLE_EQ(pipeline.mapStations().station(station).latitude,
                         numericValue(pipeline.table().cell(row, Latitude)));
        log.push_back("upload " + std::to_string(row) + " map at " +
                      pipeline.table().cell(row, Latitude));
    };

    pipeline.Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    pipeline.Processline("N0CALL>APRS:!4904.50N/07201.75W-", "AGWPE");
    pipeline.Processline("N0CALL>APRS:>no position here", "AGWPE");

    // The first line adds row 1 and then writes it, the second writes it again, and the status
    // line leaves no entry. 49 degrees 3.5 minutes is 49 + 3.5/60 = 49.0583333333333, and 4.5
    // minutes gives 49.075.
    const std::vector<std::string> expected = {
        "table add 1",   "table write 1",          "upload 1 map at 49.0583333333333",
        "table write 1", "upload 1 map at 49.075",
    };
    EXPECT_EQ(log, expected);
    pipeline.table().setObserver(nullptr);
}

TEST_F(PacketPipelineTest, RebuildGivesTheTableThatFeedingTheLinesGives)
{
    const std::vector<PipelineLine> lines = {
        {"N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE"},
        {"W1AW>APRS,WIDE1-1:=4140.00N/07240.00W>090/036/A=001234", "KISS"},
        {"N0CALL>APRS:!4904.50N/07202.75W-", "AGWPE"},
        {"K1ABC>APRS:;LEADER   *092345z4903.50N/07201.75W>088/036", "APRS-IS"},
        {"N0CALL>APRS:>status only", "AGWPE"},
        {"VK2ABC>APRS:@092345z3352.00S/15112.00E_090/005g010t077", "TNC"},
    };

    PacketPipeline fed(clock, locale, bias);
    for (const PipelineLine& line : lines)
        fed.Processline(line.line, line.datasource, line.TimeDate, line.TimeOffset);

    PacketPipeline rebuilt(clock, locale, bias);
    // A station that is not among the lines, so that a rebuild which kept old rows would show. It
    // is fed before the callback is set and therefore never counts as an upload.
    rebuilt.Processline("ZZ9ZZ>APRS:!1000.00N/01000.00E-", "AGWPE");
    std::vector<std::string> uploads;
    rebuilt.onStationWritten = [&](std::int32_t row) {
        uploads.push_back(rebuilt.table().cell(row, Name));
    };
    rebuilt.rebuild(lines);

    ASSERT_EQ(fed.table().rowCount(), 4);
    EXPECT_EQ(rowsOf(rebuilt.table()), rowsOf(fed.table()));
    // One upload per station once the lines are in, not one per line.
    EXPECT_EQ(uploads, (std::vector<std::string>{"N0CALL", "W1AW", "LEADER", "VK2ABC"}));
    ASSERT_EQ(rebuilt.mapStations().count(), fed.mapStations().count());
    EXPECT_EQ(rebuilt.mapStations().find("ZZ9ZZ"), -1);
    const int n0call = rebuilt.mapStations().find("N0CALL");
    ASSERT_GE(n0call, 0);
    // N0CALL sent two positions and one status text; the status adds no point to the trail.
    EXPECT_EQ(rebuilt.mapStations().station(n0call).trail.size(), 2u);
}

TEST_F(PacketPipelineTest, ClearEmptiesTableAndMapWithoutUploading)
{
    PacketPipeline pipeline(clock, locale, bias);
    pipeline.Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    std::vector<std::string> log;
    TableLog tableLog(log);
    // Observer and callback are attached after the packet went in, so the log holds nothing but
    // what clear() causes.
    pipeline.table().setObserver(&tableLog);
    pipeline.onStationWritten = [&](std::int32_t) { log.push_back("upload"); };
    pipeline.mapStations().takeChanges();

    pipeline.clear();

    EXPECT_EQ(log, std::vector<std::string>{"table clear"});
    EXPECT_EQ(pipeline.table().rowCount(), 0);
    // The lookup by name has to be emptied along with the rows, or it would still point at row 1.
    EXPECT_EQ(pipeline.table().FindStationRow("N0CALL"), 0);
    EXPECT_EQ(pipeline.mapStations().count(), 0);
    // The map window repaints everything after a clear.
    EXPECT_TRUE(pipeline.mapStations().takeChanges().many);
    pipeline.table().setObserver(nullptr);
}

}  // namespace
