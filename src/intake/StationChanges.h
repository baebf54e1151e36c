#pragma once
// What changed among the stations, told in batches by station id: the one way every reader of
// the stations (the map output, the alerts, the window's indicator) learns of them.

#include "intake/StationRecord.h"

#include <string>
#include <vector>

// A station that left; its record is gone, so its name comes with it.
struct RemovedStation {
    StationId id = 0;
    std::string name;
    bool operator==(const RemovedStation&) const = default;
};

struct StationChanges {
    // Past this many added and changed stations a batch gives the lists up for `reset`.
    static constexpr std::size_t listLimit = 2000;

    // Each id once, in the order first written in the batch; a station added is not also
    // listed as changed.
    std::vector<StationId> added;
    std::vector<StationId> changed;
    // Every station that left, listed even past the limit (a waypoint to delete each).
    std::vector<RemovedStation> removed;
    // Everything may have changed (a clear, a rebuild, or more than listLimit stations): read
    // every station anew. `added` and `changed` are then empty.
    bool reset = false;
    // The batch is that of one received line (not a rebuild, a seek or a restore).
    bool received = false;

    bool empty() const { return added.empty() && changed.empty() && removed.empty() && !reset; }
};

class StationSubscriber {
public:
    virtual ~StationSubscriber() = default;
    // Called after the stations changed, once per batch, the records already written. Every
    // received line makes a batch, an empty one when it placed no station.
    virtual void stationsChanged(const StationChanges& changes) = 0;
};
