/*
 * Merges change batches into one pending record until take() hands it over and starts afresh.
 * noted_ holds the ids already in the written list, so the two are emptied together.
 */
#include "map/StationChangeBacklog.h"

#include <initializer_list>
#include <utility>

void StationChangeBacklog::stationsChanged(const StationChanges& changes)
{
    if (pending_.reset)
        return;
    if (changes.reset) {
        giveUpLists();
        return;
    }
    for (const std::vector<StationId>* ids : {&changes.added, &changes.changed})
        for (const StationId id : *ids)
            if (noted_.insert(id).second)
                pending_.written.push_back(id);
    for (const RemovedStation& gone : changes.removed)
        pending_.removed.push_back(gone.id);
    // A reader that takes nothing for long (a hidden list) holds at most this much.
    if (pending_.written.size() > StationChanges::listLimit ||
        pending_.removed.size() > StationChanges::listLimit)
        giveUpLists();
}

StationChangeBacklog::Taken StationChangeBacklog::take()
{
    Taken taken = std::move(pending_);
    // The move empties the lists but leaves the reset flag as it was; without this assignment a
    // reset would make stationsChanged() ignore every later batch.
    pending_ = {};
    noted_.clear();
    return taken;
}

void StationChangeBacklog::giveUpLists()
{
    pending_ = {};
    pending_.reset = true;
    noted_.clear();
}
