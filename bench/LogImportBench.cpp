// Importing another program's log as a recording. LogImport/N: a log of N timestamped
// monitor lines (the three timestamp forms in turn, one hour of realistic traffic from 3,000
// stations) made into a recording for a video that holds it all. Reports lines per second
// and the peak memory of the import against the file's size (peak_per_file_byte; the
// import's own peak, measured by the process's high-water mark reset before each run).
// Run by hand: build/bench/vistrel_log_import_bench

#include "PacketCorpus.h"

#include "recording/LogImport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t start = 1798718400000;  // 2026-12-31T12:00:00Z

std::string stamp(std::int64_t millis, std::size_t form)
{
    const CivilMoment c = civilFromMillis(millis);
    char text[64];
    switch (form % 3) {
    case 0:
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ ", c.year, c.month,
                      c.day, c.hour, c.minute, c.second, c.millisecond);
        break;
    case 1:
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d R ", c.year, c.month,
                      c.day, c.hour, c.minute, c.second, c.millisecond);
        break;
    default:
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d: ", c.year, c.month, c.day,
                      c.hour, c.minute, c.second);
    }
    return text;
}

// Written in pieces, so that nothing of it stays in memory.
const fs::path& logOf(std::size_t lines)
{
    static fs::path made;
    if (made.empty()) {
        made = fs::temp_directory_path() / ("vistrel-bench-" + std::to_string(lines) + ".log");
        std::ofstream out(made, std::ios::binary);
        constexpr std::size_t piece = 10000;
        for (std::size_t done = 0; done < lines; done += piece) {
            const auto corpus = makePacketCorpus(piece, 3000, std::uint32_t(done / piece + 1));
            for (std::size_t i = 0; i < corpus.size(); ++i) {
                const std::size_t n = done + i;
                out << stamp(start + std::int64_t(n * 3600000 / lines), n) << corpus[i] << '\n';
            }
        }
    }
    return made;
}

// A "VmHWM:" or "VmRSS:" figure of the process, in KiB.
long statusKiB(const std::string& wanted)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == wanted) {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

void resetHighWater()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_LogImport(benchmark::State& state)
{
    const auto lines = std::size_t(state.range(0));
    const fs::path& log = logOf(lines);
    const double fileBytes = double(fs::file_size(log));
    const VideoAlignment video{start, 3600, 0};
    double peak = 0;
    for (auto _ : state) {
        // What an earlier run freed goes back to the system, so that each run is measured
        // from the same start.
        malloc_trim(0);
        resetHighWater();
        const long before = statusKiB("VmRSS:");
        LogImportResult imported = importLog(log.string(), LogTimes{}, video, {});
        peak = std::max(peak, double(statusKiB("VmHWM:") - before) * 1024);
        benchmark::DoNotOptimize(imported.recording.entryCount());
        if (!imported.ok)
            state.SkipWithError(imported.message.c_str());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(lines));
    state.counters["file_bytes"] = fileBytes;
    state.counters["peak_per_file_byte"] = peak / fileBytes;
}

}  // namespace

BENCHMARK(BM_LogImport)->Name("LogImport")->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
