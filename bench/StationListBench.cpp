// StationListUpdate/N: the map's stations list of N stations, sorted by when each was last
// heard (the list's own order, the latest first), as one station moves: the table and the
// map take its position and the list model takes the change. The moved station goes to the
// top, so a list that shifted every row below it would cost in proportion to N.
//
//   vistrel_map_bench --benchmark_filter=StationListUpdate

#include "app/map/StationListPane.h"
#include "aprs/PacketFields.h"
#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "intake/StationTable.h"
#include "map/MapStations.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

class MovingClock final : public Clock {
public:
    double nowLocal() const override { return now; }
    double nowUtc() const override { return now; }
    double now = 46000.5;
};

void StationListUpdate(benchmark::State& state)
{
    const int count = int(state.range(0));
    EnglishUsLocaleTexts locale;
    StationTable table(locale, 0);
    MapStations stations;
    MovingClock clock;
    PacketFields fields;
    fields.symbolTable = "/";
    fields.symbolCode = ">";
    std::vector<std::string> names;
    const auto hear = [&](int n, double latitude) {
        clock.now += 1e-6;
        double utc = clock.now;
        table.UpdateStation(names[std::size_t(n)], 0, latitude, -72 + n * 1e-4, 0, 0, 0, "", "",
                            names[std::size_t(n)], 65535, utc, 0, &utc);
        stations.stationWritten(table, table.FindStationRow(names[std::size_t(n)]), fields);
    };
    for (int n = 0; n < count; ++n) {
        names.push_back("ST" + std::to_string(n));
        hear(n, 49);
    }
    StationListModel model(stations, clock, nullptr);
    model.refresh();
    stations.takeIdChanges();

    int mover = 0;
    double latitude = 49;
    for (auto _ : state) {
        latitude += 1e-5;
        // The stations in turn, from the bottom of the list: each moves the farthest.
        hear(mover, latitude);
        model.applyChanges(stations.takeIdChanges());
        mover = (mover + 1) % count;
        stations.takeChanges();
    }
    state.counters["rows"] = model.rowCount();
}

}  // namespace

BENCHMARK(StationListUpdate)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);
