// The map's stations list follows the batches of station changes row by row: after any run
// of stations heard, moved, turning into weather stations and removed, its rows are those a
// refresh from scratch gives, in every sort, and the model's signals stay consistent with its
// rows.

#include "app/map/StationListPane.h"
#include "base/LocaleTexts.h"
#include "map/MapStations.h"
#include "map/StationChangeBacklog.h"
#include "pipeline/PacketPipeline.h"
#include "support/FixedClock.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct StationListModelTest : testing::TestWithParam<std::pair<int, Qt::SortOrder>> {
    EnglishUsLocaleTexts locale;
    FixedClock clock{FixedClock::defaultLocal(), 0};
    PacketPipeline pipeline{clock, locale, 0};
    const MapStations& stations = pipeline.mapStations();
    StationChangeBacklog backlog;
    std::mt19937 random{7};

    StationListModelTest() { pipeline.subscribe(&backlog); }
    ~StationListModelTest() override { pipeline.unsubscribe(&backlog); }

    // Heard a minute of time later than the line before, at `north` and `east` tenths of a
    // degree from 46N 7E.
    void hear(const std::string& name, int north, int east, const char* symbolCode)
    {
        clock.set(clock.nowLocal() + 1.0 / 1440);
        char line[80];
        std::snprintf(line, sizeof line, "%s>APRS:!46%02d.00N/007%02d.00E%s", name.c_str(),
                      north * 6, east * 6, symbolCode);
        pipeline.Processline(line, "AGWPE");
        ASSERT_GE(stations.find(name), 0) << line;
    }

    static std::vector<std::string> names(const StationListModel& model,
                                          const MapStations& stations)
    {
        std::vector<std::string> listed;
        for (int row = 0; row < model.rowCount(); ++row) {
            const int station = model.stationAt(row);
            listed.push_back(station < 0 ? "(gone)" : stations.station(station).name);
        }
        return listed;
    }
};

TEST_P(StationListModelTest, ChangesAppliedRowByRowGiveTheRowsOfARefresh)
{
    const auto [column, order] = GetParam();
    StationListModel model(stations, clock, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setHome(std::pair{46.0, 7.0});
    StationListFilter noWeather;
    noWeather.weather = false;
    model.setFilter(noWeather);
    model.sort(column, order);

    // Few names, so that some share a key (equal distance, equal kind) and order by id.
    const auto call = [&](int n) { return (n % 3 == 0 ? "ab" : "AB") + std::to_string(n); };
    for (int n = 0; n < 40; ++n)
        hear(call(n), n % 7, n % 5, ">");
    model.refresh();
    backlog.take();

    for (int step = 0; step < 300; ++step) {
        const int n = int(random() % 60);
        switch (random() % 6) {
        case 0:
            pipeline.removeStation(call(n));
            break;
        case 1:
            // A weather symbol takes it out of the list; another symbol brings it back.
            hear(call(n), 3, 2, "_");
            break;
        default:
            hear(call(n), int(random() % 9), int(random() % 9), ">");
            break;
        }
        if (random() % 3 != 0)
            continue;
        model.applyChanges(backlog.take());
        StationListModel fresh(stations, clock, nullptr);
        fresh.setHome(std::pair{46.0, 7.0});
        fresh.setFilter(noWeather);
        fresh.sort(column, order);
        ASSERT_EQ(names(model, stations), names(fresh, stations)) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EverySort, StationListModelTest,
    testing::Values(std::pair{int(StationListModel::Heard), Qt::AscendingOrder},
                    std::pair{int(StationListModel::Heard), Qt::DescendingOrder},
                    std::pair{int(StationListModel::Callsign), Qt::AscendingOrder},
                    std::pair{int(StationListModel::Distance), Qt::DescendingOrder},
                    std::pair{int(StationListModel::Kind), Qt::AscendingOrder}));

}  // namespace
