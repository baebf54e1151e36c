// Throughput of the decoder and of packet intake over a deterministic corpus, and the
// station table's memory per row. Run by hand: build/bench/vistrel_bench

#include "PacketCorpus.h"

#include "aprs/Decoder.h"
#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "intake/PacketIntake.h"
#include "intake/StationTable.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

namespace {

// Both times are one constant, so each run sees the same moment and no reading of the system clock
// enters the measured loops.
class FixedClock final : public Clock {
public:
    double nowLocal() const override { return 37969.6125; }
    double nowUtc() const override { return 37969.6125; }
};

const std::vector<std::string>& corpus()
{
    // Built on the first call and then shared by the benchmarks. Each of them calls this before
    // its timed loop, so generating the lines is never measured.
    static const std::vector<std::string> lines = makePacketCorpus(100000, 10000);
    return lines;
}

void BM_decodeLine(benchmark::State& state)
{
    Decoder decoder;
    decoder.initDecoder();
    const auto& lines = corpus();
    std::string line;
    std::size_t i = 0;
    for (auto _ : state) {
        // The decoder gets this copy and not the shared corpus line. The copy is part of the
        // measured time; reusing one string saves most of its allocations.
        line = lines[i];
        benchmark::DoNotOptimize(decoder.decodeLine(line));
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_decodeLine);

// Processline through UpdateStation, with 10,000 distinct stations already in the table.
void BM_Processline(benchmark::State& state)
{
    Decoder decoder;
    decoder.initDecoder();
    EnglishUsLocaleTexts locale;
    FixedClock clock;
    StationTable table(locale, 0);
    PacketIntake intake(decoder, table, clock, locale, 0);
    const auto& lines = corpus();
    // This pass stays outside the timed loop, so adding the rows is not counted. The loop then
    // starts again from the first line.
    for (const auto& line : lines)
        intake.Processline(line, "AGWPE");
    std::size_t i = 0;
    for (auto _ : state) {
        intake.Processline(lines[i], "AGWPE");
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["stations"] = table.rowCount();
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Processline);

// Heap bytes the table holds per station row, measured by the allocator.
void BM_StationTableMemory(benchmark::State& state)
{
    EnglishUsLocaleTexts locale;
    FixedClock clock;
    const auto& lines = corpus();
    for (auto _ : state) {
        Decoder decoder;
        decoder.initDecoder();
        // Read after the corpus and the decoder are set up, so that their heap is not in the
        // difference.
        const std::size_t before = mallinfo2().uordblks;
        // On the heap, so that the table object's own size is counted along with its rows.
        auto table = std::make_unique<StationTable>(locale, 0);
        PacketIntake intake(decoder, *table, clock, locale, 0);
        for (const auto& line : lines)
            intake.Processline(line, "AGWPE");
        const std::size_t after = mallinfo2().uordblks;
        state.counters["rows"] = table->rowCount();
        // The lower bound of 1 avoids dividing by zero when no line gave a row.
        state.counters["bytes/row"] =
            static_cast<double>(after - before) / std::max(1, table->rowCount());
    }
}
// One iteration is enough: each builds a new table from the whole corpus and overwrites the
// counters.
BENCHMARK(BM_StationTableMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
