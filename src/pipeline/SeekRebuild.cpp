#include "pipeline/SeekRebuild.h"

#include <utility>

SeekChanges rebuildAtSeek(PacketPipeline& pipeline, std::vector<PipelineLine> lines, GridSort sort,
                          const std::function<void(const std::string& name)>& removeWaypoint)
{
    StationTable& table = pipeline.table();
    // In place: a station that comes back keeps its row, with its check marks and waypoint
    // number.
    SeekChanges changes;
    changes.removed = pipeline.refill(std::move(lines));
    if (sort.column != 0)
        table.sortByColumn(sort.column, sort.ascending);
    if (removeWaypoint)
        for (const std::string& name : changes.removed)
            removeWaypoint(name);
    std::vector<int> changed;
    for (int row = 1; row <= table.rowCount(); ++row)
        if (!table.showsWhatItShowedBeforeRefill(row))
            changed.push_back(row);
    for (int row : changed)
        pipeline.uploadStation(row);
    changes.uploaded = int(changed.size());
    return changes;
}
