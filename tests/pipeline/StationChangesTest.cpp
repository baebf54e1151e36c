// The batches of station changes the pipeline publishes: what each kind of work tells its
// subscribers, by station id.

#include "base/LocaleTexts.h"
#include "pipeline/PacketPipeline.h"
#include "pipeline/SeekRebuild.h"
#include "support/FixedClock.h"
#include "support/PipelineSpy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t bias = 300;

class StationChangesTest : public testing::Test {
protected:
    // Returns 0 for a name that is not in the table, which the tests rely on as an id no station
    // has. A station's id must therefore be read before the step that removes it.
    StationId idOf(const std::string& name) const
    {
        const int row = pipeline.table().FindStationRow(name);
        return row > 0 ? pipeline.table().record(row).id : 0;
    }
    // The batches since the last call.
    std::vector<StationChanges> taken()
    {
        // A vector that was moved from is left in an unspecified state, so the clear() is what
        // makes sure the next batches start from an empty list.
        std::vector<StationChanges> batches = std::move(spy.batches);
        spy.batches.clear();
        return batches;
    }

    EnglishUsLocaleTexts locale;
    FixedClock clock;
    PacketPipeline pipeline{clock, locale, bias};
    // Declared last: it needs the finished pipeline to attach to, and as members are destroyed in
    // reverse order it goes before the pipeline does.
    PipelineSpy spy{pipeline};
};

TEST_F(StationChangesTest, EachReceivedLineIsOneBatchOfTheStationsItWroteOrRemoved)
{
    pipeline.Processline("N0CALL>APRS:!4903.50N/07201.75W-", "AGWPE");
    pipeline.Processline("N0CALL>APRS:!4904.50N/07201.75W-", "AGWPE");
    pipeline.Processline("N0CALL>APRS:>status, no position", "AGWPE");
    pipeline.Processline("N0CALL>APRS:;LEADER   *092345z4903.50N/07201.75W>", "AGWPE");
    // Both ids are read before the kill below. After it idOf("LEADER") would give 0, and the
    // removal could not be matched to the station.
    const StationId n0call = idOf("N0CALL");
    const StationId leader = idOf("LEADER");
    ASSERT_NE(leader, 0u);
    pipeline.Processline("N0CALL>APRS:;LEADER   _092345z4903.50N/07201.75W>", "AGWPE");

    const std::vector<StationChanges> batches = taken();
    // Five lines, five batches, so the index of a batch is the index of its line. That includes
    // the status line, which wrote no row.
    ASSERT_EQ(batches.size(), 5u);
    for (const StationChanges& batch : batches) {
        EXPECT_TRUE(batch.received);
        EXPECT_FALSE(batch.reset);
    }
    // A station's first line lists it as added only. From the second line on it is changed, so no
    // batch names a station in both lists.
    EXPECT_EQ(batches[0].added, std::vector<StationId>{n0call});
    EXPECT_TRUE(batches[0].changed.empty());
    EXPECT_TRUE(batches[1].added.empty());
    EXPECT_EQ(batches[1].changed, std::vector<StationId>{n0call});
    // A line that placed nothing still makes its batch: the window turns the indicator.
    EXPECT_TRUE(batches[2].empty());
    EXPECT_EQ(batches[3].added, std::vector<StationId>{leader});
    // The killed object leaves with its name: its record is gone.
    EXPECT_EQ(batches[4].removed, (std::vector<RemovedStation>{{leader, "LEADER"}}));
    EXPECT_TRUE(batches[4].added.empty() && batches[4].changed.empty());
}

TEST_F(StationChangesTest, ASeekListsOnlyTheStationsThatDifferFromWhatWasShown)
{
    pipeline.Processline("AAA>APRS:!4903.50N/07201.75W-", "");
    pipeline.Processline("BBB>APRS:!4904.50N/07201.75W-", "");
    pipeline.Processline("CCC>APRS:!4905.50N/07201.75W-", "");
    // CCC is gone after the seek and its id can only be had now. The other two are kept to show
    // that the rows come back under the same ids.
    const StationId aaa = idOf("AAA");
    const StationId bbb = idOf("BBB");
    const StationId ccc = idOf("CCC");
    // Drops the three batches of the setup, so that what is taken later comes from the seek alone.
    taken();

    // AAA shows the same line, BBB another, CCC is not yet heard, DDD is new.
    rebuildAtSeek(pipeline,
                  {{"AAA>APRS:!4903.50N/07201.75W-", ""},
                   {"BBB>APRS:!4800.00N/07201.75W-", ""},
                   {"DDD>APRS:!4700.00N/07201.75W-", ""}},
                  GridSort{StationColumn::Name, false});

    const std::vector<StationChanges> batches = taken();
    ASSERT_EQ(batches.size(), 1u) << "the refill and the sort are one batch";
    const StationChanges& seek = batches.front();
    EXPECT_FALSE(seek.received);
    EXPECT_FALSE(seek.reset);
    EXPECT_EQ(seek.added, std::vector<StationId>{idOf("DDD")});
    // AAA was written again by the seek, but with the line it already showed, so it appears in
    // none of the three lists. BBB is here because its latitude went from 49 degrees 4.5 minutes
    // to 48 degrees.
    EXPECT_EQ(seek.changed, std::vector<StationId>{bbb});
    EXPECT_EQ(seek.removed, (std::vector<RemovedStation>{{ccc, "CCC"}}));
    EXPECT_EQ(idOf("AAA"), aaa);
    EXPECT_EQ(idOf("BBB"), bbb);
    // The batch does list an added and a changed station, so the empty result comes from its being
    // a seek and not a received line.
    EXPECT_EQ(pipeline.heardIn(seek).size(), 0u) << "a seek alerts nobody";
}

TEST_F(StationChangesTest, ASeekThatChangesMoreThanTheListHoldsIsAResetWithItsRemovals)
{
    std::vector<PipelineLine> lines;
    // The bound is inclusive, which makes listLimit + 1 stations. All are new to the table, so the
    // additions alone are one more than the list holds.
    for (std::size_t i = 0; i <= StationChanges::listLimit; ++i)
        lines.push_back({"S" + std::to_string(i) + ">APRS:!4903.50N/07201.75W-", ""});
    pipeline.Processline("GONE>APRS:!4903.50N/07201.75W-", "");
    // GONE is in none of the seek's lines and will be removed. Its id has to be noted while the
    // row exists.
    const StationId gone = idOf("GONE");
    taken();

    rebuildAtSeek(pipeline, lines, GridSort{});

    const std::vector<StationChanges> batches = taken();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(batches[0].reset);
    // A reset leaves these two lists empty instead of filling them up to the limit, so a
    // subscriber must not take empty lists to mean that nothing changed.
    EXPECT_TRUE(batches[0].added.empty() && batches[0].changed.empty());
    // Removals are still named in a reset: the record is gone, and the table can no longer turn
    // the id into a name.
    EXPECT_EQ(batches[0].removed, (std::vector<RemovedStation>{{gone, "GONE"}}));
}

TEST_F(StationChangesTest, AResetAfterASeekSendsOnlyTheStationsThatDiffer)
{
    std::vector<PipelineLine> lines;
    // Again listLimit + 1 stations, but this time they are already in the table and the seek moves
    // each by one minute of latitude, from 49 degrees 3.5 to 4.5 minutes. It is the changes that
    // pass the limit here.
    for (std::size_t i = 0; i <= StationChanges::listLimit; ++i) {
        const std::string name = "S" + std::to_string(i);
        pipeline.Processline(name + ">APRS:!4903.50N/07201.75W-", "");
        lines.push_back({name + ">APRS:!4904.50N/07201.75W-", ""});
    }
    // The same text goes into the table now and into the seek's lines, so these two show nothing
    // new after it.
    for (const char* name : {"KEPT1", "KEPT2"}) {
        const std::string line = std::string(name) + ">APRS:!4905.50N/07201.75W-";
        pipeline.Processline(line, "");
        lines.push_back({line, ""});
    }
    taken();
    std::vector<std::string> sent;
    // Set after the setup lines, so their uploads are not counted. The name is taken during the
    // call, as the row number need not hold once the table is sorted again.
    spy.sent = [&](int row) { sent.push_back(pipeline.table().record(row).name); };

    rebuildAtSeek(pipeline, lines, GridSort{});

    const std::vector<StationChanges> batches = taken();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_TRUE(batches[0].reset);
    // One upload for each S station and none for the two KEPT ones. A reset tells subscribers to
    // look at everything, but it does not send everything.
    EXPECT_EQ(sent.size(), StationChanges::listLimit + 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "KEPT1"), 0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "KEPT2"), 0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "S0"), 1);
}

TEST_F(StationChangesTest, ClearRebuildRestoreAndRemovalEachMakeOneBatch)
{
    pipeline.Processline("AAA>APRS:!4903.50N/07201.75W-", "");
    pipeline.Processline("BBB>APRS:!4904.50N/07201.75W-", "");
    const StationId bbb = idOf("BBB");
    taken();

    // Three names but one removal: nobody has no row, and bbb adds nothing to the count beside
    // BBB. The whole call makes one batch.
    EXPECT_EQ(pipeline.removeStations({"BBB", "nobody", "bbb"}), 1u);
    // Two lines for one station, and still a single batch: a rebuild reports its result, not its
    // lines.
    pipeline.rebuild(
        {{"AAA>APRS:!4903.50N/07201.75W-", ""}, {"AAA>APRS:!4904.50N/07201.75W-", ""}});
    pipeline.clear();
    // The table is empty after clear(), so the restored station is reported as added rather than
    // changed.
    EXPECT_TRUE(
        pipeline.restoreStation({"CCC>APRS:!4905.50N/07201.75W-", "TNC", "37969.5", false, true}));

    const std::vector<StationChanges> batches = taken();
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_EQ(batches[0].removed, (std::vector<RemovedStation>{{bbb, "BBB"}}));
    EXPECT_TRUE(batches[1].reset);
    EXPECT_TRUE(batches[2].reset);
    EXPECT_EQ(batches[3].added, std::vector<StationId>{idOf("CCC")});
    // Only lines that come in through Processline make batches marked as received. None of these
    // four calls does, not even the one that restores a station.
    for (const StationChanges& batch : batches)
        EXPECT_FALSE(batch.received);
}

}  // namespace
