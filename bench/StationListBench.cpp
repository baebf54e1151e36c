// StationListUpdate/N: the map's stations list of N stations, sorted by when each was last
// heard (the list's own order, the latest first), as one station moves: the pipeline takes
// its line (the table and the map model write it, the batch of changes goes out), the list's
// backlog gathers the batch and the list model takes it. The moved station goes to the top,
// so a list that shifted every row below it would cost in proportion to N.
//
//   vistrel_map_bench --benchmark_filter=StationListUpdate

#include "app/map/StationListPane.h"
#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "map/StationChangeBacklog.h"
#include "pipeline/PacketPipeline.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class MovingClock final : public Clock {
public:
    double nowLocal() const override { return now; }
    double nowUtc() const override { return now; }
    double now = 46000.5;
};

// Station n at its own longitude, at `hundredths` of a minute north of 49 degrees.
std::string positionLine(int n, int hundredths)
{
    char line[64];
    std::snprintf(line, sizeof line, "ST%d>APRS:!49%02d.%02dN/072%02d.%02dW>", n,
                  hundredths / 100 % 60, hundredths % 100, n / 100 % 60, n % 100);
    return line;
}

void StationListUpdate(benchmark::State& state)
{
    const int count = int(state.range(0));
    EnglishUsLocaleTexts locale;
    MovingClock clock;
    PacketPipeline pipeline(clock, locale, 0);
    StationChangeBacklog backlog;
    pipeline.subscribe(&backlog);
    const auto hear = [&](int n, int hundredths) {
        clock.now += 1e-6;
        pipeline.Processline(positionLine(n, hundredths), "AGWPE");
    };
    for (int n = 0; n < count; ++n)
        hear(n, 0);
    StationListModel model(pipeline.mapStations(), clock, nullptr);
    model.refresh();
    backlog.take();

    int mover = 0;
    int hundredths = 0;
    for (auto _ : state) {
        ++hundredths;
        // The stations in turn, from the bottom of the list: each moves the farthest.
        hear(mover, hundredths);
        model.applyChanges(backlog.take());
        mover = (mover + 1) % count;
        pipeline.mapStations().takeChanges();
    }
    state.counters["rows"] = model.rowCount();
    pipeline.unsubscribe(&backlog);
}

}  // namespace

BENCHMARK(StationListUpdate)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);
