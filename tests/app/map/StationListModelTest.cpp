// The map's stations list follows the map's changes row by row: after any run of stations
// heard, moved, turning into weather stations and removed, its rows are those a refresh from
// scratch gives, in every sort, and the model's signals stay consistent with its rows.

#include "app/map/StationListPane.h"
#include "aprs/PacketFields.h"
#include "base/LocaleTexts.h"
#include "intake/StationTable.h"
#include "map/MapStations.h"
#include "support/FixedClock.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct StationListModelTest : testing::TestWithParam<std::pair<int, Qt::SortOrder>> {
    EnglishUsLocaleTexts locale;
    FixedClock clock;
    StationTable table{locale, 0};
    MapStations stations;
    std::mt19937 random{7};

    void hear(const std::string& name, double latitude, double longitude, double utc,
              const char* symbolCode)
    {
        table.UpdateStation(name, 0, latitude, longitude, 0, 0, 0, "", "AGWPE", name, 65535, utc, 0,
                            &utc);
        PacketFields fields;
        fields.symbolTable = "/";
        fields.symbolCode = symbolCode;
        stations.stationWritten(table, table.FindStationRow(name), fields);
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

    const double start = clock.nowUtc() - 1;
    double utc = start;
    // Few names, so that some share a key (equal distance, equal kind) and order by id.
    const auto call = [&](int n) { return (n % 3 == 0 ? "ab" : "AB") + std::to_string(n); };
    for (int n = 0; n < 40; ++n)
        hear(call(n), 46 + n % 7 * 0.1, 7 + n % 5 * 0.1, utc += 1e-4, ">");
    model.refresh();
    stations.takeIdChanges();

    for (int step = 0; step < 300; ++step) {
        const int n = int(random() % 60);
        switch (random() % 6) {
        case 0:
            stations.remove({call(n)});
            table.removeRows({table.FindStationRow(call(n))});
            break;
        case 1:
            // A weather symbol takes it out of the list; another symbol brings it back.
            hear(call(n), 46.3, 7.2, utc += 1e-4, "_");
            break;
        default:
            hear(call(n), 46 + random() % 9 * 0.1, 7 + random() % 9 * 0.1, utc += 1e-4, ">");
            break;
        }
        if (random() % 3 != 0)
            continue;
        model.applyChanges(stations.takeIdChanges());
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
