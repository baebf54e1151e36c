// The live map's Qt-free part, without a display: MapLayout finds what one view shows
// (trails, one symbol a screen patch, labels that never overlap) with 1,000 stations in view,
// alone and among 30,000, and with all 30,000 in view; MapDamage finds what a batch of 64
// moved stations makes the canvas repaint; MapRemoval is one station leaving the map among
// 30,000 (a killed object) and heard again. Labels are given a fixed width here, where the
// canvas measures them with its font.
//
//   vistrel_map_layout_bench [--benchmark_filter=MapLayout|MapDamage|MapRemoval]

#include "MapBenchScene.h"

#include "aprs/PacketFields.h"
#include "base/LocaleTexts.h"
#include "intake/StationTable.h"
#include "map/MapDamage.h"
#include "map/MapLayout.h"
#include "map/MapStations.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr double nowUtc = 46000.5;

struct LayoutScene {
    EnglishUsLocaleTexts locale;
    StationTable table{locale, 0};
    MapStations stations;
    MapViewport view;
    MapLayoutFinder finder;
    MapLayoutOptions options;

    explicit LayoutScene(int total)
    {
        view.setSize(1000, 700);
        view.setZoom(10);
        view.setCentre(webMercator::toUnit(49.0, -72.0));
        fillMapScene(table, stations, view, total, 1000, nowUtc);
        options.nowUtc = nowUtc;
        options.textHeight = 13;
        options.labelWidth = [](int station) { return 40.0 + station % 5 * 6; };
    }
};

void layOutRepeatedly(benchmark::State& state, LayoutScene& scene)
{
    ::MapLayout layout;
    for (auto _ : state) {
        scene.finder.layOut(scene.stations, scene.view, scene.options, layout);
        benchmark::DoNotOptimize(layout.symbols.data());
    }
    state.counters["drawn"] = layout.stationsInView;
    state.counters["labels"] = double(layout.labels.size());
}

void MapLayout(benchmark::State& state)
{
    LayoutScene scene(int(state.range(0)));
    layOutRepeatedly(state, scene);
}

BENCHMARK(MapLayout)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

void MapLayoutWorld(benchmark::State& state)
{
    LayoutScene scene(int(state.range(0)));
    scene.view.setZoom(2);
    scene.view.setCentre({0.5, 0.5});
    layOutRepeatedly(state, scene);
}

BENCHMARK(MapLayoutWorld)->Arg(30000)->Unit(benchmark::kMillisecond);

// Two layouts of the same view, before and after 64 stations in it moved a few pixels.
void MapDamage(benchmark::State& state)
{
    LayoutScene scene(30000);
    ::MapLayout before;
    scene.finder.layOut(scene.stations, scene.view, scene.options, before);
    PacketFields fields;
    std::vector<int> changed;
    for (int i = 0; i < int(state.range(0)); ++i) {
        const int row = i * 13 + 1;
        const MapStation& station = scene.stations.station(row - 1);
        const double time = nowUtc;
        scene.table.UpdateStation(station.name, 0, station.latitude + 0.01,
                                  station.longitude + 0.01, 0, 0, 0, "", "AGWPE", station.name,
                                  65535, time, 0, &time);
        scene.stations.stationWritten(scene.table, row, fields);
        changed.push_back(row - 1);
    }
    ::MapLayout after;
    scene.finder.layOut(scene.stations, scene.view, scene.options, after);
    std::size_t boxes = 0;
    for (auto _ : state) {
        const std::vector<ScreenRect> dirty = layoutDifference(before, after, changed);
        boxes = dirty.size();
        benchmark::DoNotOptimize(dirty.data());
    }
    state.counters["boxes"] = double(boxes);
}

BENCHMARK(MapDamage)->Arg(64)->Unit(benchmark::kMicrosecond);

// A station among many leaves the map and comes back, as a killed object does and is sent
// again: the removal, the write that adds it, and the batch the canvas takes.
void MapRemoval(benchmark::State& state)
{
    LayoutScene scene(int(state.range(0)));
    PacketFields fields;
    int row = 1;
    for (auto _ : state) {
        const MapStation& leaving =
            scene.stations.station(scene.stations.find(scene.table.record(row).name));
        scene.stations.remove({leaving.name});
        scene.stations.stationWritten(scene.table, row, fields);
        benchmark::DoNotOptimize(scene.stations.takeChanges().stations.data());
        row = row % scene.table.rowCount() + 1;
    }
    state.counters["stations"] = scene.stations.count();
}

BENCHMARK(MapRemoval)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
