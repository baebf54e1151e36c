#pragma once
// The places the stations go out to beside the windows (the map program's waypoints, through
// its API library or the 32-bit helper): a table of outputs that all hear the pipeline's
// batches, each station written sent, each station gone withdrawn.

#include "intake/StationChanges.h"

#include <string>
#include <vector>

class StationTable;

class StationOutput {
public:
    virtual ~StationOutput() = default;
    // The station of that row was added or written again: send what its record says.
    virtual void sendStation(int row) = 0;
    // No row has that name any more: take the station away.
    virtual void withdrawStation(const std::string& name) = 0;
};

class StationOutputs final : public StationSubscriber {
public:
    explicit StationOutputs(const StationTable& table) : table_(table) { }

    // Not owned; each hears the batches from now on, in the order added.
    void add(StationOutput* output) { outputs_.push_back(output); }
    const std::vector<StationOutput*>& outputs() const { return outputs_; }

    // The stations removed first, then those added, then those changed, each by its row; a
    // reset sends every row, top to bottom, but for those a seek's refill left showing what
    // they showed before it.
    void stationsChanged(const StationChanges& changes) override;

private:
    const StationTable& table_;
    std::vector<StationOutput*> outputs_;
};
