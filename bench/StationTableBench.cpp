// StationTableRemoval/N: a table of N stations loses one row from its middle (a killed
// object) and the next line writes a station again, as a full feed does many times a minute.
// The write looks the station up by name, so the cost of keeping the name and id look-ups
// right across a removal shows here.
//
//   vistrel_table_bench --benchmark_filter=StationTableRemoval

#include "base/LocaleTexts.h"
#include "intake/StationTable.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void StationTableRemoval(benchmark::State& state)
{
    const int count = int(state.range(0));
    EnglishUsLocaleTexts locale;
    StationTable table(locale, 0);
    std::vector<std::string> names;
    names.reserve(std::size_t(count) + 1);
    for (int n = 0; n < count; ++n)
        names.push_back("ST" + std::to_string(n));
    const auto write = [&](const std::string& name, double latitude) {
        return table.UpdateStation(name, 0, latitude, -72, 0, 0, 0, "", "", name, 65535, 46000.5,
                                   0);
    };
    for (const std::string& name : names)
        write(name, 49);

    double latitude = 49;
    int next = 0;
    for (auto _ : state) {
        latitude += 1e-5;
        // A row from the middle leaves; the station heard next is one of the rows below it,
        // and the one removed comes back at the bottom, so the table keeps its size.
        const int middle = count / 2;
        const std::string removed = table.cell(middle, StationColumn::Name);
        table.removeRows({middle});
        benchmark::DoNotOptimize(write(names[std::size_t(next)], latitude));
        benchmark::DoNotOptimize(table.rowOfId(table.record(count - 1).id));
        write(removed, latitude);
        next = (next + 7919) % count;
    }
    if (table.rowCount() != count)
        state.SkipWithError("the table lost or gained rows");
}

}  // namespace

BENCHMARK(StationTableRemoval)->Arg(30000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
