#pragma once
// What a jump of the video does to the stations: the pipeline is rebuilt to show them as
// they were at the new position, and its subscribers (the map output) hear only of what that
// changed.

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
    std::vector<std::string> removed;  // stations no longer in the table
};

// Refills `pipeline` from `lines` in one batch, then sorts the rows as the grid was sorted
// (otherwise they stand in the order first heard). Each station keeps its Monitor and Track
// check marks; one whose row shows what it showed before keeps its waypoint number and is not
// in the batch; every other station is listed once as added or changed, and every station
// that was there and is not now as removed.
SeekChanges rebuildAtSeek(PacketPipeline& pipeline, std::vector<PipelineLine> lines, GridSort sort);
