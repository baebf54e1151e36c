#include "pipeline/PacketPipeline.h"

#include "base/LocaleTexts.h"
#include "base/NumberText.h"
#include "support/FixedClock.h"
#include "support/PipelineSpy.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    PipelineSpy spy(pipeline);
    spy.sent = [&](int row) {
        // The map model already holds the position the table row shows.
        const int station = pipeline.mapStations().find(pipeline.table().cell(row, Name));
        ASSERT_GE(station, 0);
        EXPECT_DOUBLE_EQ(pipeline.mapStations().station(station).latitude,
                         numericValue(pipeline.table().cell(row, Latitude)));
        log.push_back("upload " + std::to_string(row) + " map at " +
                      pipeline.table().cell(row, Latitude));
    };

    pipeline.Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    pipeline.Processline("N0CALL>APRS:!4904.50N/07201.75W-", "AGWPE");
    pipeline.Processline("N0CALL>APRS:>no position here", "AGWPE");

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
    rebuilt.Processline("ZZ9ZZ>APRS:!1000.00N/01000.00E-", "AGWPE");
    std::vector<std::string> uploads;
    PipelineSpy spy(rebuilt);
    spy.sent = [&](int row) { uploads.push_back(rebuilt.table().cell(row, Name)); };
    rebuilt.rebuild(lines);

    ASSERT_EQ(fed.table().rowCount(), 4);
    EXPECT_EQ(rowsOf(rebuilt.table()), rowsOf(fed.table()));
    // One upload per station once the lines are in, not one per line.
    EXPECT_EQ(uploads, (std::vector<std::string>{"N0CALL", "W1AW", "LEADER", "VK2ABC"}));
    ASSERT_EQ(rebuilt.mapStations().count(), fed.mapStations().count());
    EXPECT_EQ(rebuilt.mapStations().find("ZZ9ZZ"), -1);
    const int n0call = rebuilt.mapStations().find("N0CALL");
    ASSERT_GE(n0call, 0);
    EXPECT_EQ(rebuilt.mapStations().station(n0call).trail.size(), 2u);
}

TEST_F(PacketPipelineTest, ClearEmptiesTableAndMapWithoutUploading)
{
    PacketPipeline pipeline(clock, locale, bias);
    pipeline.Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    std::vector<std::string> log;
    TableLog tableLog(log);
    pipeline.table().setObserver(&tableLog);
    PipelineSpy spy(pipeline);
    spy.sent = [&](int) { log.push_back("upload"); };
    pipeline.mapStations().takeChanges();

    pipeline.clear();

    EXPECT_EQ(log, std::vector<std::string>{"table clear"});
    EXPECT_EQ(pipeline.table().rowCount(), 0);
    EXPECT_EQ(pipeline.table().FindStationRow("N0CALL"), 0);
    EXPECT_EQ(pipeline.mapStations().count(), 0);
    // The map window repaints everything after a clear.
    EXPECT_TRUE(pipeline.mapStations().takeChanges().many);
    pipeline.table().setObserver(nullptr);
}

}  // namespace

namespace {

struct KindCase {
    const char* what;
    std::vector<std::string> lines;
    const char* name;
    StationKind kind;
};

TEST_F(PacketPipelineTest, AStationsKindComesFromItsHistory)
{
    const std::string here = "N0CALL>APRS:!4903.50N/07201.75W-";
    const std::string there = "N0CALL>APRS:!4904.50N/07202.75W-";
    const KindCase cases[] = {
        {"heard once", {here}, "N0CALL", StationKind::Fixed},
        {"heard twice at one place", {here, here}, "N0CALL", StationKind::Fixed},
        {"seen at a second place", {here, there}, "N0CALL", StationKind::Moving},
        {"back where it was, standing", {here, there, here, here}, "N0CALL", StationKind::Moving},
        {"reporting a speed",
         {"N0CALL>APRS:!4903.50N/07201.75W>090/036"},
         "N0CALL",
         StationKind::Moving},
        {"weather symbol",
         {"VK2ABC>APRS:@092345z3352.00S/15112.00E_090/005g010t077"},
         "VK2ABC",
         StationKind::Weather},
        {"object",
         {"K1ABC>APRS:;LEADER   *092345z4903.50N/07201.75W>088/036"},
         "LEADER",
         StationKind::Object},
    };
    for (const KindCase& c : cases) {
        PacketPipeline pipeline(clock, locale, bias);
        for (const std::string& line : c.lines)
            pipeline.Processline(line, "AGWPE");
        const int row = pipeline.table().FindStationRow(c.name);
        ASSERT_GT(row, 0) << c.what;
        EXPECT_EQ(pipeline.table().record(row).kind(), c.kind) << c.what;
    }
}

// The record is what the cells are rendered from: the numbers themselves, the name folded.
TEST_F(PacketPipelineTest, TheRecordHoldsWhatTheRowShowsAsNumbers)
{
    PacketPipeline pipeline(clock, locale, bias);
    pipeline.Processline("W1AW>APRS,WIDE1-1:=4140.00N/07240.00W>090/036/A=001234", "KISS");
    const StationRecord& record = pipeline.table().record(1);
    EXPECT_EQ(record.name, "W1AW");
    EXPECT_EQ(record.foldedName, "w1aw");
    EXPECT_DOUBLE_EQ(record.latitude, 41 + 40.0 / 60);
    EXPECT_DOUBLE_EQ(record.longitude, -(72 + 40.0 / 60));
    EXPECT_EQ(record.speed, 36);
    EXPECT_EQ(record.course, 90);
    EXPECT_EQ(record.altitude, 1234);
    EXPECT_EQ(record.symbolTable, '/');
    EXPECT_EQ(record.symbolCode, '>');
    EXPECT_EQ(record.datasource, "KISS");
    EXPECT_EQ(record.firstHeardUtc, record.heardUtc);
    for (const auto& [column, number] : {std::pair{Latitude, record.latitude},
                                         {Longitude, record.longitude},
                                         {Speed, record.speed},
                                         {Heading, record.course},
                                         {Altitude, record.altitude},
                                         {DateSerial, record.heardUtc}})
        EXPECT_EQ(pipeline.table().cell(1, column), numberText(number)) << "column " << column;

    // The check boxes and the waypoint number are the record's too.
    pipeline.table().setCell(1, Track, "1");
    pipeline.table().setCell(1, OziExplorerId, "17");
    EXPECT_TRUE(record.track);
    EXPECT_FALSE(record.monitor);
    EXPECT_EQ(record.oziExplorerId, 17);
}

TEST_F(PacketPipelineTest, IdsFollowTheirStationsThroughSortsRemovalsAndRebuilds)
{
    PacketPipeline pipeline(clock, locale, bias);
    StationTable& table = pipeline.table();
    const std::vector<PipelineLine> lines = {
        {"AAA>APRS:!4903.50N/07201.75W-", "AGWPE"},
        {"BBB>APRS:!4904.50N/07202.75W-", "AGWPE"},
        {"CCC>APRS:!4905.50N/07203.75W-", "AGWPE"},
    };
    for (const PipelineLine& line : lines)
        pipeline.Processline(line.line, line.datasource);
    const auto idOf = [&](const char* name) { return table.record(table.FindStationRow(name)).id; };
    const StationId aaa = idOf("AAA");
    const StationId bbb = idOf("BBB");
    const StationId ccc = idOf("CCC");
    EXPECT_NE(aaa, 0u);
    EXPECT_NE(aaa, bbb);
    EXPECT_NE(bbb, ccc);
    EXPECT_NE(aaa, ccc);

    table.sortByColumn(Name, false);
    EXPECT_EQ(table.record(table.rowOfId(aaa)).name, "AAA");
    EXPECT_EQ(table.record(table.rowOfId(ccc)).name, "CCC");

    // A seek rebuild brings a station back under its id; one that is gone is found no more,
    // and a station new to the table gets an id no other station had.
    pipeline.rebuild({lines[2], {"DDD>APRS:!4906.50N/07204.75W-", "AGWPE"}, lines[0]});
    EXPECT_EQ(idOf("CCC"), ccc);
    EXPECT_EQ(idOf("AAA"), aaa);
    EXPECT_EQ(table.rowOfId(bbb), 0);
    const StationId ddd = idOf("DDD");
    EXPECT_TRUE(ddd != aaa && ddd != bbb && ddd != ccc);
    EXPECT_EQ(pipeline.mapStations().station(pipeline.mapStations().indexOf(aaa)).name, "AAA");

    // Removed and heard again: a new station, under an id of its own.
    pipeline.removeStation("AAA");
    EXPECT_EQ(table.rowOfId(aaa), 0);
    EXPECT_EQ(pipeline.mapStations().indexOf(aaa), -1);
    EXPECT_EQ(table.record(table.rowOfId(ddd)).name, "DDD");
    pipeline.Processline(lines[1].line, lines[1].datasource);
    const StationId bbbAgain = idOf("BBB");
    EXPECT_TRUE(bbbAgain != aaa && bbbAgain != bbb && bbbAgain != ccc && bbbAgain != ddd);
}

}  // namespace

namespace {

// A refill (a seek) writes the rows again in place: a station that comes back keeps its row's
// id, marks and waypoint number, its history (trail, symbol, kind) starts again from the lines,
// and the table ends as a rebuild from the same lines leaves it, cell for cell.
TEST_F(PacketPipelineTest, ARefillKeepsTheRowsAndStartsTheirHistoryAnew)
{
    PacketPipeline pipeline(clock, locale, bias);
    StationTable& table = pipeline.table();
    pipeline.Processline("AAA>APRS:!4903.50N/07201.75W>", "AGWPE");
    pipeline.Processline("BBB>APRS:!4904.50N/07202.75W-", "AGWPE");
    pipeline.Processline("AAA>APRS:!4906.50N/07201.75W>", "AGWPE");
    table.setCell(1, Track, "1");
    table.setCell(1, OziExplorerId, "17");
    // A row the user renamed to another's name: no line writes it.
    table.setCell(2, Name, "aaa");
    const StationId aaa = table.record(1).id;

    const std::vector<PipelineLine> lines = {
        {"CCC>APRS:!4905.50N/07203.75W-", ""},
        {"AAA>GPSLK:$GPRMC,123519,A,4807.038,N,01131.000,E,000.0,084.4,230394", ""},
    };
    const std::vector<std::string> removed = pipeline.refill(lines);

    EXPECT_TRUE(removed.empty());  // the renamed row's name is still in the table
    PacketPipeline rebuilt(clock, locale, bias);
    rebuilt.rebuild(lines);
    ASSERT_EQ(table.rowCount(), 2);
    for (int row = 1; row <= 2; ++row)
        for (int column = 1; column <= Count; ++column) {
            if (column != Track && column != OziExplorerId) {
                EXPECT_EQ(table.cell(row, column), rebuilt.table().cell(row, column))
                    << "row " << row << " column " << column;
            }
        }
    const int row = table.FindStationRow("AAA");
    EXPECT_EQ(table.record(row).id, aaa);
    EXPECT_EQ(table.cell(row, Track), "1");
    EXPECT_EQ(table.cell(row, OziExplorerId), "17");
    EXPECT_EQ(table.record(row).kind(), StationKind::Fixed);
    EXPECT_FALSE(table.showsWhatItShowedBeforeRefill(row));
    const MapStation& onMap = pipeline.mapStations().station(pipeline.mapStations().find("AAA"));
    EXPECT_EQ(onMap.trail.size(), 1u);
    EXPECT_EQ(onMap.symbol, StationSymbol{});  // NMEA carries none; the earlier '>' is gone
    EXPECT_EQ(pipeline.mapStations().find("BBB"), -1);
    EXPECT_EQ(pipeline.mapStations().count(), 2);

    // The same lines again: nothing changed.
    pipeline.refill(lines);
    EXPECT_TRUE(table.showsWhatItShowedBeforeRefill(table.FindStationRow("AAA")));
    EXPECT_TRUE(table.showsWhatItShowedBeforeRefill(table.FindStationRow("CCC")));
}

// Two rows of one name (the user renamed the second): both lines of that station write the
// first row, as a rebuild from the same lines would, and the renamed row leaves.
TEST_F(PacketPipelineTest, ARefillWritesTheFirstRowOfANameTwoRowsShare)
{
    PacketPipeline pipeline(clock, locale, bias);
    StationTable& table = pipeline.table();
    pipeline.Processline("AAA>APRS:!4903.50N/07201.75W>", "AGWPE");
    pipeline.Processline("BBB>APRS:!4904.50N/07202.75W-", "AGWPE");
    table.setCell(2, Name, "aaa");

    const std::vector<PipelineLine> lines = {
        {"AAA>APRS:!4903.50N/07201.75W>", ""},
        {"AAA>APRS:!4910.00N/07201.75W>", ""},
    };
    pipeline.refill(lines);

    PacketPipeline rebuilt(clock, locale, bias);
    rebuilt.rebuild(lines);
    ASSERT_EQ(table.rowCount(), 1);
    for (int column = 1; column <= Count; ++column)
        EXPECT_EQ(table.cell(1, column), rebuilt.table().cell(1, column)) << "column " << column;
}

// After a refill the map finds each station where its last line put it, not where it stood
// before (every station stays, so nothing but the refill moves them in the map's index).
TEST_F(PacketPipelineTest, ARefillLeavesTheMapsIndexAtTheNewPlaces)
{
    PacketPipeline pipeline(clock, locale, bias);
    pipeline.Processline("AAA>APRS:!4903.50N/07201.75W>", "AGWPE");
    pipeline.Processline("BBB>APRS:!4904.50N/07202.75W-", "AGWPE");
    pipeline.refill({{"AAA>APRS:!4807.04N/01131.00E>", ""}, {"BBB>APRS:!3350.00S/15112.00E-", ""}});

    const MapStations& map = pipeline.mapStations();
    ASSERT_EQ(map.count(), 2);
    const auto near = [&](double latitude, double longitude) {
        const webMercator::UnitPoint at = webMercator::toUnit(latitude, longitude);
        std::vector<int> found;
        map.index().query({at.x - 0.001, at.y - 0.001, at.x + 0.001, at.y + 0.001}, found);
        std::vector<std::string> names;
        for (int index : found)
            names.push_back(map.station(index).name);
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(near(48.1173, 11.5167), std::vector<std::string>{"AAA"});
    EXPECT_EQ(near(-33.8333, 151.2), std::vector<std::string>{"BBB"});
    EXPECT_TRUE(near(49.06, -72.03).empty());
}

}  // namespace
