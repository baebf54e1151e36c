// The stations list's backlog of changes: batches gathered until taken, each station written
// once in the order first written, the removed kept, and a reset (told, or past the list limit
// of a reader that takes nothing for long) standing for everything.

#include "map/StationChangeBacklog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

StationChanges batch(std::vector<StationId> added, std::vector<StationId> changed,
                     std::vector<StationId> removed = {}, bool reset = false)
{
    StationChanges changes;
    changes.added = std::move(added);
    changes.changed = std::move(changed);
    for (const StationId id : removed)
        changes.removed.push_back({id, "ST" + std::to_string(id)});
    changes.reset = reset;
    return changes;
}

TEST(StationChangeBacklogTest, GathersTheBatchesUntilTaken)
{
    const struct Case {
        const char* what;
        std::vector<StationChanges> batches;
        std::vector<StationId> written;
        std::vector<StationId> removed;
        bool reset;
    } cases[] = {
        {"nothing", {}, {}, {}, false},
        {"an empty batch", {batch({}, {})}, {}, {}, false},
        {"added and changed, each once, in the order first written",
         {batch({3}, {1, 2}), batch({}, {2, 3, 4}), batch({5}, {1})},
         {3, 1, 2, 4, 5},
         {},
         false},
        {"written, then gone: listed as both",
         {batch({7}, {8}), batch({}, {}, {7, 9})},
         {7, 8},
         {7, 9},
         false},
        {"a reset stands for what came before and after it",
         {batch({1}, {2}, {3}), batch({}, {}, {}, true), batch({4}, {5}, {6})},
         {},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StationChangeBacklog backlog;
        for (const StationChanges& changes : c.batches)
            backlog.stationsChanged(changes);
        const StationChangeBacklog::Taken taken = backlog.take();
        EXPECT_EQ(taken.written, c.written);
        EXPECT_EQ(taken.removed, c.removed);
        EXPECT_EQ(taken.reset, c.reset);
        EXPECT_TRUE(backlog.take().empty()) << "taken once";
        // Taken, the backlog lists anew: a station written before is listed again.
        backlog.stationsChanged(batch({}, {3}));
        EXPECT_EQ(backlog.take().written, std::vector<StationId>{3});
    }
}

// A hidden list takes nothing for hours: what it gathers stays bounded, a reset past the limit.
TEST(StationChangeBacklogTest, PastTheListLimitItGivesUpTheListsForAReset)
{
    for (const bool removals : {false, true}) {
        SCOPED_TRACE(removals ? "removed" : "written");
        StationChangeBacklog backlog;
        StationId id = 1;
        for (std::size_t i = 0; i < StationChanges::listLimit; ++i, ++id)
            backlog.stationsChanged(removals ? batch({}, {}, {id}) : batch({id}, {}));
        // The same station again adds nothing to the list.
        backlog.stationsChanged(removals ? batch({}, {1}) : batch({}, {1}));
        StationChangeBacklog::Taken taken = backlog.take();
        EXPECT_FALSE(taken.reset);
        EXPECT_EQ((removals ? taken.removed : taken.written).size(), StationChanges::listLimit);

        for (std::size_t i = 0; i <= StationChanges::listLimit; ++i, ++id)
            backlog.stationsChanged(removals ? batch({}, {}, {id}) : batch({id}, {}));
        taken = backlog.take();
        EXPECT_TRUE(taken.reset);
        EXPECT_TRUE(taken.written.empty());
        EXPECT_TRUE(taken.removed.empty());
    }
}

}  // namespace
