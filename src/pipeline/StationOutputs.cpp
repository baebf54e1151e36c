#include "pipeline/StationOutputs.h"

#include "intake/StationTable.h"

void StationOutputs::stationsChanged(const StationChanges& changes)
{
    if (outputs_.empty() || changes.empty())
        return;
    for (const RemovedStation& station : changes.removed)
        // A row the user renamed may still show the name: its waypoint stays.
        if (table_.FindStationRow(station.name) == 0)
            for (StationOutput* output : outputs_)
                output->withdrawStation(station.name);
    const auto send = [this](int row) {
        for (StationOutput* output : outputs_)
            output->sendStation(row);
    };
    if (changes.reset) {
        // A seek that changed too many stations to list them still leaves the waypoints of
        // the stations it brought back as they were shown alone.
        for (int row = 1; row <= table_.rowCount(); ++row)
            if (!table_.showsWhatItShowedBeforeRefill(row))
                send(row);
        return;
    }
    for (const std::vector<StationId>* ids : {&changes.added, &changes.changed})
        for (const StationId id : *ids)
            if (const int row = table_.rowOfId(id); row > 0)
                send(row);
}
