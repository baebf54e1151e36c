#include "pipeline/SeekRebuild.h"

#include <unordered_map>

namespace {

// What a station sent: not its waypoint number, the user's check marks, or when it was heard
// (the description ends with that moment too; the rest of it follows from the line).
bool showsTheSame(const StationRecord& before, const StationRecord& now)
{
    return before.name == now.name && before.symbolNumber == now.symbolNumber &&
           before.latitude == now.latitude && before.longitude == now.longitude &&
           before.altitude == now.altitude && before.speed == now.speed &&
           before.course == now.course && before.datasource == now.datasource &&
           before.line == now.line && before.colour == now.colour;
}

}  // namespace

SeekChanges rebuildAtSeek(PacketPipeline& pipeline, const std::vector<PipelineLine>& lines,
                          GridSort sort,
                          const std::function<void(const std::string& name)>& removeWaypoint)
{
    using namespace StationColumn;
    StationTable& table = pipeline.table();

    // The rebuild gives a station that comes back its id again, so the stations before and
    // after are matched by id.
    struct Before {
        StationRecord record;
        std::string oziExplorerId;
        bool stillThere = false;
    };
    std::unordered_map<StationId, std::size_t> before;
    std::vector<Before> beforeInOrder;
    before.reserve(std::size_t(table.rowCount()));
    beforeInOrder.reserve(std::size_t(table.rowCount()));
    for (int row = 1; row <= table.rowCount(); ++row) {
        const StationRecord& record = table.record(row);
        // The first row of a name is the one lines update, as in the table's own search.
        if (table.findFoldedRow(record.foldedName) != row)
            continue;
        before.emplace(record.id, beforeInOrder.size());
        StationRecord kept = record;
        // The description is not compared.
        kept.description.clear();
        beforeInOrder.push_back({std::move(kept), table.cell(row, OziExplorerId)});
    }

    pipeline.rebuild(lines, PacketPipeline::Upload::None);
    if (sort.column != 0)
        table.sortByColumn(sort.column, sort.ascending);

    SeekChanges changes;
    std::vector<int> changed;
    for (int row = 1; row <= table.rowCount(); ++row) {
        const StationRecord& now = table.record(row);
        const auto found = before.find(now.id);
        if (found == before.end() || beforeInOrder[found->second].stillThere) {
            changed.push_back(row);
            continue;
        }
        Before& was = beforeInOrder[found->second];
        was.stillThere = true;
        if (now.monitor != was.record.monitor)
            table.setCell(row, Monitor, was.record.monitor ? "1" : "0");
        if (now.track != was.record.track)
            table.setCell(row, Track, was.record.track ? "1" : "0");
        if (showsTheSame(was.record, now))
            table.setCell(row, OziExplorerId, was.oziExplorerId);
        else
            changed.push_back(row);
    }
    for (const Before& was : beforeInOrder) {
        if (!was.stillThere) {
            changes.removed.push_back(was.record.name);
            if (removeWaypoint)
                removeWaypoint(was.record.name);
        }
    }
    for (int row : changed)
        pipeline.uploadStation(row);
    changes.uploaded = int(changed.size());
    return changes;
}
