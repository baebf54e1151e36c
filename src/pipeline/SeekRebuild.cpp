#include "pipeline/SeekRebuild.h"

#include <utility>

SeekChanges rebuildAtSeek(PacketPipeline& pipeline, std::vector<PipelineLine> lines, GridSort sort)
{
    // One batch: the subscribers hear of the refill once the rows are sorted too.
    const PacketPipeline::Batch batch(pipeline);
    // In place: a station that comes back keeps its row, with its check marks and waypoint
    // number.
    SeekChanges changes;
    changes.removed = pipeline.refill(std::move(lines));
    if (sort.column != 0)
        pipeline.table().sortByColumn(sort.column, sort.ascending);
    return changes;
}
