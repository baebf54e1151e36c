/*
 * Feeds raw APRS lines to a packet pipeline and checks that ignored, killed or explicitly removed
 * stations leave the station table and the map stations together, and that the output is told to
 * withdraw them. Packets enter through Processline; a PipelineSpy collects the sent, withdrawn and
 * heard callbacks, while a RemovalLog set as the table's observer records how removals are
 * announced. When a recorder is attached matters: attached after the first packets, it holds the
 * effects of the later steps alone. Table rows count from 1, so a failed lookup gives 0 there, but
 * -1 in the map stations.
 */
#include "pipeline/PacketPipeline.h"

#include "base/LocaleTexts.h"
#include "base/NumberText.h"
#include "pipeline/TableNames.h"
#include "support/FixedClock.h"
#include "support/PipelineSpy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using namespace StationColumn;

constexpr int bias = 300;

// What the table tells its observer about removals.
class RemovalLog final : public StationTableObserver {
public:
    void rowAboutToBeAdded(int) override { }
    void rowAdded(int) override { }
    void rowChanged(int) override { }
    void rowsReordered() override { }
    void tableAboutToBeCleared() override { log.push_back("reset begin"); }
    void tableCleared() override { log.push_back("reset end"); }
    void rowsAboutToBeRemoved(int first, int last) override
    {
        log.push_back("remove " + std::to_string(first) + "-" + std::to_string(last));
        // Taken while the rows are still present, so that rowsRemoved can show the count on both
        // sides of the change, as in "removed 4-4 of 4 now 3".
        rowsBefore = table ? table->rowCount() : 0;
    }
    void rowsRemoved(int first, int last) override
    {
        log.push_back("removed " + std::to_string(first) + "-" + std::to_string(last) + " of " +
                      std::to_string(rowsBefore) + " now " +
                      std::to_string(table ? table->rowCount() : 0));
    }
    // Not owned, and may stay null: the row counts are then logged as 0, which is enough for a
    // test that expects resets alone.
    const StationTable* table = nullptr;
    int rowsBefore = 0;
    std::vector<std::string> log;
};

// The index sets the minutes of latitude, padded to the two digits the position format needs: 3
// gives 4903.50N. It wraps at 60, so 3 and 63 share a position and differ by source alone.
std::string positionLine(const std::string& source, int index)
{
    const int minutes = index % 60;
    return source + ">APRS:!49" + (minutes < 10 ? "0" : "") + std::to_string(minutes) +
           ".50N/07201.75W-";
}

class IgnoreAndRemovalTest : public testing::Test {
protected:
    std::vector<std::string> names() const { return tableNames(pipeline.table()); }

    EnglishUsLocaleTexts locale;
    FixedClock clock;
    // Declared after the clock and the locale because it is constructed from them, and members are
    // initialised in the order of their declaration.
    PacketPipeline pipeline{clock, locale, bias};
};

TEST_F(IgnoreAndRemovalTest, IgnoredStationsAreCountedButReachNeitherTableNorMapNorUpload)
{
    // Matching ignores case, so "db0*" covers DB0ABC. The "?" stands for exactly one character:
    // TEST1 is ignored, TEST12 is not.
    pipeline.setIgnored(StationPatterns("db0* TEST?"));
    std::vector<std::int32_t> uploads;
    PipelineSpy spy(pipeline);
    spy.sent = [&](int row) { uploads.push_back(row); };

    pipeline.Processline("DB0ABC>APRS:!4903.50N/07201.75W#", "AGWPE");
    pipeline.Processline("K1ABC>APRS:;TEST1    *092345z4903.50N/07201.75W>", "AGWPE");
    // LIGHT matches no pattern itself; the object is ignored because its sender DB0ABC is. With
    // the two lines before N0CALL's, that makes the three packets counted below.
    pipeline.Processline("DB0ABC>APRS:;LIGHT    *092345z4903.50N/07201.75W>", "AGWPE");
    pipeline.Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    pipeline.Processline("K1ABC>APRS:;TEST12   *092345z4903.50N/07201.75W>", "AGWPE");
    // No position: nothing to keep out, nothing counted.
    pipeline.Processline("DB0ABC>APRS:>status", "AGWPE");

    EXPECT_EQ(names(), (std::vector<std::string>{"N0CALL", "TEST12"}));
    EXPECT_EQ(pipeline.ignoredPackets(), 3u);
    EXPECT_EQ(pipeline.mapStations().count(), 2);
    EXPECT_EQ(uploads, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(IgnoreAndRemovalTest, AStationThatBecomesIgnoredLeavesTheTableTheMapAndTheOutput)
{
    for (const char* source : {"N0CALL", "DB0ABC", "K1ABC", "DB0XYZ"})
        pipeline.Processline(positionLine(source, 3), "AGWPE");
    RemovalLog log;
    log.table = &pipeline.table();
    pipeline.table().setObserver(&log);
    std::vector<std::string> deleted;
    PipelineSpy spy(pipeline);
    spy.withdrawn = [&](const std::string& name) { deleted.push_back(name); };
    int mapChanges = 0;
    pipeline.mapStations().changed = [&] { ++mapChanges; };
    // Drops the changes left by the four stations above, so that the next takeChanges reports the
    // removals alone.
    pipeline.mapStations().takeChanges();

    // New patterns also apply to stations already in the table, here rows 2 and 4, without waiting
    // for another packet.
    pipeline.setIgnored(StationPatterns("db0*"));

    EXPECT_EQ(names(), (std::vector<std::string>{"N0CALL", "K1ABC"}));
    // Names are withdrawn in table order, although the rows are removed from the bottom up.
    EXPECT_EQ(deleted, (std::vector<std::string>{"DB0ABC", "DB0XYZ"}));
    // Bottom run first, each announced with the numbers it had.
    EXPECT_EQ(log.log, (std::vector<std::string>{"remove 4-4", "removed 4-4 of 4 now 3",
                                                 "remove 2-2", "removed 2-2 of 3 now 2"}));
    ASSERT_EQ(pipeline.mapStations().count(), 2);
    EXPECT_EQ(pipeline.mapStations().find("DB0ABC"), -1);
    const int k1abc = pipeline.mapStations().find("K1ABC");
    ASSERT_GE(k1abc, 0);
    EXPECT_EQ(pipeline.mapStations().station(k1abc).name, "K1ABC");
    EXPECT_EQ(pipeline.mapStations().index().size(), 2u);
    // The map window is told once, of the indices the removals touched alone: no station was
    // renumbered but the last, which took a removed one's index.
    EXPECT_EQ(mapChanges, 1);
    const MapStations::Changes changes = pipeline.mapStations().takeChanges();
    EXPECT_FALSE(changes.many);
    EXPECT_LE(changes.stations.size(), 4u);
    EXPECT_TRUE(std::any_of(changes.stations.begin(), changes.stations.end(),
                            [](const MapStations::Change& change) { return change.removed; }));

    // A removed station comes back as a new row when it is heard again and not ignored.
    pipeline.setIgnored(StationPatterns());
    pipeline.Processline(positionLine("DB0ABC", 4), "AGWPE");
    EXPECT_EQ(names(), (std::vector<std::string>{"N0CALL", "K1ABC", "DB0ABC"}));
    // K1ABC was row 3 before the removal, so this also shows that the name lookup follows the
    // shifted rows.
    EXPECT_EQ(pipeline.table().FindStationRow("k1abc"), 2);
    // The log is a local while the pipeline belongs to the fixture and outlives it, so the table
    // must let go of the observer before the test returns.
    pipeline.table().setObserver(nullptr);
}

TEST_F(IgnoreAndRemovalTest, AKilledObjectOrItemLeavesTheTableTheMapAndTheOutput)
{
    pipeline.Processline("N0CALL>APRS:;LEADER   *092345z4903.50N/07201.75W>", "AGWPE");
    pipeline.Processline("N0CALL>APRS:)AID #2!4903.50N/07201.75WA", "AGWPE");
    pipeline.Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    std::vector<std::string> deleted;
    std::vector<std::int32_t> uploads;
    PipelineSpy spy(pipeline);
    spy.withdrawn = [&](const std::string& name) { deleted.push_back(name); };
    spy.sent = [&](int row) { uploads.push_back(row); };

    // An underscore after the name, in place of the "*" of an object or the "!" of an item, marks
    // it as killed. The name decides what goes: the latitude here differs from the live report's,
    // and no upload follows from it.
    pipeline.Processline("N0CALL>APRS:;LEADER   _092345z4904.50N/07201.75W>", "AGWPE");
    pipeline.Processline("N0CALL>APRS:)AID #2_4903.50N/07201.75WA", "AGWPE");
    // Killing what was never heard changes nothing.
    pipeline.Processline("N0CALL>APRS:)GHOST_4903.50N/07201.75WA", "AGWPE");

    EXPECT_EQ(names(), (std::vector<std::string>{"N0CALL"}));
    EXPECT_EQ(deleted, (std::vector<std::string>{"LEADER", "AID #2"}));
    EXPECT_TRUE(uploads.empty());
    ASSERT_EQ(pipeline.mapStations().count(), 1);
    EXPECT_EQ(pipeline.mapStations().find("LEADER"), -1);

    // The same object reported live again is a new row.
    pipeline.Processline("N0CALL>APRS:;LEADER   *092345z4905.50N/07201.75W>", "AGWPE");
    EXPECT_EQ(names(), (std::vector<std::string>{"N0CALL", "LEADER"}));
}

TEST_F(IgnoreAndRemovalTest, RemovingManyStationsIsOneChangeOfTheWholeTable)
{
    std::vector<std::string> odd;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "S" + std::to_string(i);
        pipeline.Processline(positionLine(name, i), "AGWPE");
        // Taking every second station leaves no two removed rows adjacent, so announcing them run
        // by run would take 200 pairs of calls; the log below shows a single reset instead.
        if (i % 2)
            odd.push_back(name);
    }
    RemovalLog log;
    pipeline.table().setObserver(&log);
    // An unknown name is passed over and not counted: 201 names go in, 200 removals come back.
    odd.push_back("UNKNOWN");
    EXPECT_EQ(pipeline.removeStations(odd), 200u);
    EXPECT_EQ(log.log, (std::vector<std::string>{"reset begin", "reset end"}));
    ASSERT_EQ(pipeline.table().rowCount(), 200);
    for (int row = 1; row <= 200; ++row) {
        // The even stations close up in their old order: row 1 holds S0, row 2 holds S2 and row
        // 200 holds S398.
        const std::string name = "S" + std::to_string(2 * (row - 1));
        ASSERT_EQ(pipeline.table().cell(row, Name), name);
        ASSERT_EQ(pipeline.table().FindStationRow(name), row);
        ASSERT_EQ(pipeline.mapStations().station(pipeline.mapStations().find(name)).name, name);
    }
    EXPECT_EQ(pipeline.table().FindStationRow("S1"), 0);
    EXPECT_EQ(pipeline.mapStations().count(), 200);
    // The result tells whether a station was there to remove: S1 went with the odd ones, while
    // "s0" still finds S0 whatever the case.
    EXPECT_FALSE(pipeline.removeStation("S1"));
    EXPECT_TRUE(pipeline.removeStation("s0"));
    pipeline.table().setObserver(nullptr);
}

TEST_F(IgnoreAndRemovalTest, StationHeardTellsNewStationsAndNothingDuringARebuild)
{
    std::vector<std::string> heard;
    PipelineSpy spy(pipeline);
    spy.heard = [&](const StationHeard& station) {
        heard.push_back(station.name + (station.isNew ? " new " : " again ") +
                        numberText(station.latitude).substr(0, 5) + " " + station.datasource);
    };
    pipeline.Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    pipeline.Processline("N0CALL>APRS:!4803.50N/07201.75W-", "TNC");
    pipeline.Processline("K1ABC>APRS:!4703.50N/07201.75W-", "AGWPE");
    // The spy is still attached while this line is processed again, yet the list keeps its three
    // entries.
    pipeline.rebuild({{"N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE", 0, 0}});
    EXPECT_EQ(heard, (std::vector<std::string>{"N0CALL new 49.05 AGWPE", "N0CALL again 48.05 TNC",
                                               "K1ABC new 47.05 AGWPE"}));
}

}  // namespace
