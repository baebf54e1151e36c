/*
 * Compares the station table before and after a rebuild and passes on only the differences. The
 * rebuild empties the table, so the old rows are first copied under their folded names. Each new
 * row then looks for its copy, takes over the check marks and is compared; copies that no row
 * claimed are the removed stations. Removals are reported first, uploads follow.
 */
#include "pipeline/SeekRebuild.h"

#include <unordered_map>

namespace {

// Folds A to Z only, whatever the locale, and leaves other bytes alone: "N0CALL-a" and "n0call-A"
// give one key.
std::string foldedName(const std::string& name)
{
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The cells that say what a station sent: not its waypoint number, the user's check marks,
// or when it was heard (the description ends with that moment too; the rest of it follows
// from the line).
bool showsTheSame(const StationRow& before, const StationTable& table, int row)
{
    using namespace StationColumn;
    // Columns count from 1 and the copied cells from 0, hence the shift by one here and below.
    for (int column = 1; column <= Count; ++column) {
        if (column == OziExplorerId || column == Monitor || column == Track ||
            column == LastUpdated || column == DateSerial || column == Description)
            continue;
        if (before[std::size_t(column - 1)] != table.cell(row, column))
            return false;
    }
    return true;
}

}  // namespace

SeekChanges rebuildAtSeek(PacketPipeline& pipeline, const std::vector<PipelineLine>& lines,
                          GridSort sort,
                          const std::function<void(const std::string& name)>& removeWaypoint)
{
    using namespace StationColumn;
    StationTable& table = pipeline.table();

    struct Before {
        StationRow cells;
        bool stillThere = false;
    };
    std::unordered_map<std::string, Before> before;
    // Gives the removals the old table's order, which the hash map does not keep. The pointers
    // stay valid because an unordered_map does not move its elements when it grows.
    std::vector<Before*> beforeInOrder;
    before.reserve(std::size_t(table.rowCount()));
    for (int row = 1; row <= table.rowCount(); ++row) {
        // The first row of a name is the one lines update, as in the table's own search.
        const auto [found, added] = before.try_emplace(foldedName(table.cell(row, Name)));
        if (!added)
            continue;
        for (int column = 1; column <= Count; ++column)
            found->second.cells[std::size_t(column - 1)] = table.cell(row, column);
        beforeInOrder.push_back(&found->second);
    }

    // From here on the old cells exist only in the copies. No row is uploaded yet, since which
    // ones need it is decided below.
    pipeline.rebuild(lines, PacketPipeline::Upload::None);
    // Sorting must come before the loop below: it collects row numbers, and a later sort would
    // make them point to other stations.
    if (sort.column != 0)
        table.sortByColumn(sort.column, sort.ascending);

    // Say A, B and C were there, and the new table holds A as before, C moved and D new: A keeps
    // its waypoint number, B is removed, C and D are uploaded, so uploaded is 2.
    SeekChanges changes;
    std::vector<int> changed;
    for (int row = 1; row <= table.rowCount(); ++row) {
        const auto found = before.find(foldedName(table.cell(row, Name)));
        // A copy serves one row only; a further row of the same name counts as changed.
        if (found == before.end() || found->second.stillThere) {
            changed.push_back(row);
            continue;
        }
        Before& was = found->second;
        was.stillThere = true;
        // The marks are the user's and do not come from the lines, so a changed row gets them back
        // as well, before its upload.
        for (int column : {Monitor, Track})
            if (table.cell(row, column) != was.cells[std::size_t(column - 1)])
                table.setCell(row, column, was.cells[std::size_t(column - 1)]);
        if (showsTheSame(was.cells, table, row))
            table.setCell(row, OziExplorerId, was.cells[OziExplorerId - 1]);
        else
            changed.push_back(row);
    }
    for (const Before* was : beforeInOrder) {
        if (!was->stillThere) {
            changes.removed.push_back(was->cells[Name - 1]);
            if (removeWaypoint)
                removeWaypoint(was->cells[Name - 1]);
        }
    }
    for (int row : changed)
        pipeline.uploadStation(row);
    changes.uploaded = int(changed.size());
    return changes;
}
