#pragma once
// What a jump of the video does to the stations: the pipeline is rebuilt to show them as
// they were at the new position, and the map output hears only of what that changed.

#include "pipeline/PacketPipeline.h"

#include <functional>
#include <string>
#include <vector>

// The grid's sort as the user last chose it; column 0 when the grid was never sorted.
struct GridSort {
    int column = 0;
    bool ascending = true;
};

struct SeekChanges {
    int uploaded = 0;                  // rows sent to the map output
    std::vector<std::string> removed;  // stations no longer in the table
};

// Rebuilds `pipeline` from `lines` without an upload per line, then:
// - sorts the rows as the grid was sorted (otherwise they stand in the order first heard);
// - gives each station back its Monitor and Track check marks, found by name;
// - a station whose row shows what it showed before keeps its waypoint number and is not
//   uploaded; every other station is uploaded once;
// - calls `removeWaypoint` with the name of every station that was there and is not now.
SeekChanges rebuildAtSeek(PacketPipeline& pipeline, std::vector<PipelineLine> lines, GridSort sort,
                          const std::function<void(const std::string& name)>& removeWaypoint);
