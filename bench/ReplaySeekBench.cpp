// A seek in a long recording: the stations rebuilt as they were at the new position.
// ReplaySeek/N: a recording of N entries (one hour of video) from 3,000 stations; each
// iteration seeks to the last entry, then to the middle (two seeks, each from the picture
// the other left). ReplaySeek30k/N: the same with 30,000 stations, timed per seek, back and
// forward alternating. ReplayIndexBuild/N: learning such a recording, as a load does.
// Run by hand: build/bench/vistrel_replay_bench

#include "PacketCorpus.h"
#include "StillClock.h"

#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "pipeline/PacketPipeline.h"
#include "pipeline/SeekRebuild.h"
#include "pipeline/StationOutputs.h"
#include "recording/Recording.h"
#include "recording/ReplayIndex.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr std::size_t stations = 3000;
constexpr std::size_t manyStations = 30000;
constexpr double videoSeconds = 3600;

const Recording& recordingOf(std::size_t entries, std::size_t heard = stations)
{
    static std::map<std::pair<std::size_t, std::size_t>, std::unique_ptr<Recording>> made;
    auto& recording = made[{entries, heard}];
    if (!recording) {
        recording = std::make_unique<Recording>();
        const std::vector<std::string> lines = makePacketCorpus(entries, heard);
        std::vector<RecordingEntry> recorded;
        recorded.reserve(entries);
        for (std::size_t i = 0; i < lines.size(); ++i)
            recorded.push_back({videoSeconds * double(i) / double(entries), lines[i]});
        recording->replace(std::move(recorded));
    }
    return *recording;
}

// A map output that only counts, behind the window's table of outputs.
class CountingOutput final : public StationOutput {
public:
    explicit CountingOutput(PacketPipeline& pipeline)
        : pipeline_(pipeline),
          outputs_(pipeline.table())
    {
        outputs_.add(this);
        pipeline_.subscribe(&outputs_);
    }
    ~CountingOutput() override { pipeline_.unsubscribe(&outputs_); }
    void sendStation(int) override { ++sent; }
    void withdrawStation(const std::string&) override { ++withdrawn; }

    std::size_t sent = 0;
    std::size_t withdrawn = 0;

private:
    PacketPipeline& pipeline_;
    StationOutputs outputs_;
};

void BM_ReplaySeek(benchmark::State& state)
{
    const Recording& recording = recordingOf(std::size_t(state.range(0)));
    ReplayIndex index;
    index.assign(recording);
    StillClock clock;
    EnglishUsLocaleTexts locale;
    PacketPipeline pipeline(clock, locale, 0);
    CountingOutput output(pipeline);

    const double last = recording.entry(recording.entryCount()).position;
    const double middle = last / 2;
    for (auto _ : state) {
        rebuildAtSeek(pipeline, index.linesUpTo(recording, last), GridSort{});
        rebuildAtSeek(pipeline, index.linesUpTo(recording, middle), GridSort{});
    }
    state.counters["seeks"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["stations"] = double(pipeline.table().rowCount());
    state.counters["uploads_per_seek"] =
        double(output.sent) /
        double(2 * std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_ReplaySeek)
    ->Name("ReplaySeek")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

void BM_ReplaySeek30k(benchmark::State& state)
{
    const Recording& recording = recordingOf(std::size_t(state.range(0)), manyStations);
    ReplayIndex index;
    index.assign(recording);
    StillClock clock;
    EnglishUsLocaleTexts locale;
    PacketPipeline pipeline(clock, locale, 0);
    CountingOutput output(pipeline);

    const double last = recording.entry(recording.entryCount()).position;
    const double middle = last / 2;
    rebuildAtSeek(pipeline, index.linesUpTo(recording, last), GridSort{});
    bool back = true;
    for (auto _ : state) {
        const double to = back ? middle : last;
        rebuildAtSeek(pipeline, index.linesUpTo(recording, to), GridSort{});
        back = !back;
    }
    state.counters["stations"] = double(pipeline.table().rowCount());
}
BENCHMARK(BM_ReplaySeek30k)
    ->Name("ReplaySeek30k")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

void BM_ReplayIndexBuild(benchmark::State& state)
{
    const Recording& recording = recordingOf(std::size_t(state.range(0)));
    for (auto _ : state) {
        ReplayIndex index;
        index.assign(recording);
        benchmark::DoNotOptimize(index.stationCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplayIndexBuild)
    ->Name("ReplayIndexBuild")
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
