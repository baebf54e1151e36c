#pragma once
// What the pipeline's subscribers hear, the way the window's map output and the alerts take
// it: the real table of outputs with this as its one output (the map program needs the bridge),
// and the stations heard of each received line.

#include "pipeline/PacketPipeline.h"
#include "pipeline/StationOutputs.h"

#include <functional>
#include <string>
#include <vector>

class PipelineSpy final : public StationOutput, public StationSubscriber {
public:
    explicit PipelineSpy(PacketPipeline& pipeline) : pipeline_(pipeline), outputs_(pipeline.table())
    {
        outputs_.add(this);
        pipeline_.subscribe(this);
    }
    ~PipelineSpy() override { pipeline_.unsubscribe(this); }
    PipelineSpy(const PipelineSpy&) = delete;
    PipelineSpy& operator=(const PipelineSpy&) = delete;

    std::function<void(int row)> sent;
    std::function<void(const std::string& name)> withdrawn;
    std::function<void(const StationHeard& station)> heard;
    std::vector<StationChanges> batches;

    void stationsChanged(const StationChanges& changes) override
    {
        batches.push_back(changes);
        outputs_.stationsChanged(changes);
        if (heard)
            for (const StationHeard& station : pipeline_.heardIn(changes))
                heard(station);
    }
    void sendStation(int row) override
    {
        if (sent)
            sent(row);
    }
    void withdrawStation(const std::string& name) override
    {
        if (withdrawn)
            withdrawn(name);
    }

private:
    PacketPipeline& pipeline_;
    StationOutputs outputs_;
};
