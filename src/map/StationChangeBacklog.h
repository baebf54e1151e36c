#pragma once
// The batches of station changes gathered for a reader that takes them at its own pace (the
// map window's stations list, on the map's repaint): the ids written and those removed since
// it last took them, or a reset when it is to read everything anew.

#include "intake/StationChanges.h"

#include <cstddef>
#include <unordered_set>
#include <vector>

class StationChangeBacklog final : public StationSubscriber {
public:
    struct Taken {
        // Added or changed, each once, in the order first written. An id may be both here and
        // in `removed` when its station was written and then left: it is gone.
        std::vector<StationId> written;
        std::vector<StationId> removed;
        // Read everything anew: a batch was a reset, or more gathered than listing is worth
        // (then both lists are empty).
        bool reset = false;
        bool empty() const { return written.empty() && removed.empty() && !reset; }
    };

    void stationsChanged(const StationChanges& changes) override;
    // What gathered since the last call; the backlog is empty after it.
    Taken take();

private:
    void giveUpLists();

    Taken pending_;
    std::unordered_set<StationId> noted_;
};
