// RecordingLoad/N: File > Load of a recording of N entries (one hour of video) from 30,000
// stations, as the window does it: read and indexed on a worker while the calling thread's
// event loop runs, then adopted there in place of a recording of the same size. Timed whole;
// longest_main_step_ms is the longest gap between two runs of a 1 ms timer on the calling
// thread (the start and the adoption included), the longest the window would not answer.
// RecordingLoadOnCallingThread/N: the same load done on the calling thread, for comparison.
//
//   vistrel_load_bench --benchmark_repetitions=3

#include "PacketCorpus.h"
#include "StillClock.h"

#include "app/main/RecordingLoader.h"
#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "pipeline/PacketPipeline.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

namespace {

constexpr std::size_t stations = 30000;
constexpr double videoSeconds = 3600;

class NoVideo final : public MediaClock {
public:
    double position() const override { return 0; }
    void play(const std::string&) override { }
    void stop() override { }
    void unload() override { }
};

// The recording file of `entries` entries, written once per run.
const std::string& recordingFile(std::size_t entries)
{
    static QTemporaryDir folder;
    static std::map<std::size_t, std::string> written;
    std::string& name = written[entries];
    if (name.empty()) {
        const std::vector<std::string> lines = makePacketCorpus(entries, stations);
        Recording recording;
        std::vector<RecordingEntry> recorded;
        recorded.reserve(entries);
        for (std::size_t i = 0; i < lines.size(); ++i)
            recorded.push_back({videoSeconds * double(i) / double(entries), lines[i]});
        recording.replace(std::move(recorded));
        name = folder.filePath(QStringLiteral("load-%1.vrx").arg(entries)).toStdString();
        if (!writeFileAtomically(name, formatRecording(recording), "The recording").ok)
            name.clear();
    }
    return name;
}

struct Program {
    StillClock clock;
    EnglishUsLocaleTexts locale;
    PacketPipeline pipeline{clock, locale, 0};
    NoVideo video;
    RecordingControl control{video, pipeline};
};

void BM_RecordingLoad(benchmark::State& state)
{
    const std::string& file = recordingFile(std::size_t(state.range(0)));
    if (file.empty()) {
        state.SkipWithError("the recording file could not be written");
        return;
    }
    Program program;
    // The recording in use is one of the same size: the load replaces it.
    program.control.load(file);
    RecordingLoader loader(program.control, nullptr);

    using Steady = std::chrono::steady_clock;
    double longestMs = 0;
    bool ok = true;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        Steady::time_point last = Steady::now();
        const auto step = [&] {
            const Steady::time_point now = Steady::now();
            longestMs =
                std::max(longestMs, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        };
        QObject::connect(&tick, &QTimer::timeout, step);
        loader.finished = [&](const RecordingFileResult& result, bool) {
            ok = ok && result.ok;
            step();
            loop.quit();
        };
        tick.start();
        loader.start(file);
        step();
        loop.exec();
    }
    if (!ok)
        state.SkipWithError("a load failed");
    state.counters["longest_main_step_ms"] = longestMs;
    state.counters["stations"] = double(program.control.index().stationCount());
}
BENCHMARK(BM_RecordingLoad)
    ->Name("RecordingLoad")
    ->Arg(1000000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_RecordingLoadOnCallingThread(benchmark::State& state)
{
    const std::string& file = recordingFile(std::size_t(state.range(0)));
    Program program;
    program.control.load(file);
    for (auto _ : state)
        benchmark::DoNotOptimize(program.control.load(file).ok);
    state.counters["stations"] = double(program.control.index().stationCount());
}
BENCHMARK(BM_RecordingLoadOnCallingThread)
    ->Name("RecordingLoadOnCallingThread")
    ->Arg(1000000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
