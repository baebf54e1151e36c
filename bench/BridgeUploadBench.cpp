// The cost of one upload to the map bridge (delete by name, create anew), as the program makes
// it for every decoded position, at different numbers of waypoints, and of deleting them all.
// Writing the file is not measured: the publication interval is longer than the run, so only the
// first change and the end write it.

#include "WaypointPublisher.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string temporaryFolder()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vistrel-bridge-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

Waypoint station(const std::string& name, int i)
{
    return {0,
            name,
            -60 + (i % 12000) * 0.01,
            -170 + (i % 34000) * 0.01,
            1250,
            "146.520 MHz Mobile",
            1071239405};
}

// Uploads go round all stations (`everyStation`), as a busy channel does, or repeat one
// station, which keeps the memory they touch in the processor's caches.
void uploadOneStation(benchmark::State& state, bool everyStation)
{
    const int count = static_cast<int>(state.range(0));
    const std::string folder = temporaryFolder();
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("DL" + std::to_string(i) + "-9");
    {
        WaypointPublisher publisher(folder + "/waypoints.gpx", std::chrono::hours(1));
        for (int i = 0; i < count; ++i)
            publisher.create(station(names[static_cast<std::size_t>(i)], i));
        std::size_t next = 0;
        int step = 0;
        for (auto _ : state) {
            const std::string& name = names[next];
            publisher.remove(name);
            benchmark::DoNotOptimize(publisher.create(station(name, ++step)));
            if (everyStation)
                next = next + 1 == names.size() ? 0 : next + 1;
        }
        state.SetItemsProcessed(state.iterations());
        state.counters["waypoints"] = static_cast<double>(publisher.waypoints().size());
    }
    std::filesystem::remove_all(folder);
}

void BM_UploadEveryStationInTurn(benchmark::State& state)
{
    uploadOneStation(state, true);
}

void BM_UploadTheSameStation(benchmark::State& state)
{
    uploadOneStation(state, false);
}

// "Clear Waypoints": every waypoint deleted by name, one call each, as the grid action makes
// them. Items are deletions; the time per deletion must not grow with their number.
void BM_ClearWaypoints(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string folder = temporaryFolder();
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("DL" + std::to_string(i) + "-9");
    {
        WaypointPublisher publisher(folder + "/waypoints.gpx", std::chrono::hours(1));
        for (auto _ : state) {
            state.PauseTiming();
            for (int i = 0; i < count; ++i)
                publisher.create(station(names[static_cast<std::size_t>(i)], i));
            state.ResumeTiming();
            for (const std::string& name : names)
                benchmark::DoNotOptimize(publisher.remove(name));
        }
        state.SetItemsProcessed(state.iterations() * count);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_ClearWaypoints)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadEveryStationInTurn)->Arg(100)->Arg(1000)->Arg(10000)->Arg(30000);
BENCHMARK(BM_UploadTheSameStation)->Arg(100)->Arg(1000)->Arg(10000)->Arg(30000);

BENCHMARK_MAIN();
