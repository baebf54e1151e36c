/*
 * Fills a station table and the map's stations with a repeatable scene, placing the first stations
 * inside the view and the others outside it. Every fix is written to the table first and then
 * passed on to the map by its row, as the map reads the table.
 */
#include "MapBenchScene.h"

#include "aprs/PacketFields.h"
#include "intake/StationTable.h"
#include "map/MapStations.h"

#include <cmath>
#include <random>
#include <string>

void fillMapScene(StationTable& table, MapStations& stations, const MapViewport& view, int total,
                  int inView, double nowUtc)
{
    const webMercator::UnitRect visible = view.visible();
    std::mt19937 random(1);
    std::uniform_real_distribution<double> unit(0, 1);
    const char codes[] = {'>', '-', '_', '#', 'k', 'u', '[', 'O', 'Y', 'j'};
    PacketFields fields;
    for (int i = 0; i < total; ++i) {
        webMercator::UnitPoint at;
        if (i < inView) {
            at = {visible.left + unit(random) * (visible.right - visible.left),
                  visible.top + unit(random) * (visible.bottom - visible.top)};
        } else {
            // Draws again while the point is in view or within 0.01 of the centre's x at any
            // height. Some of the world must lie outside both, or this never ends when `total`
            // exceeds `inView`.
            do {
                at = {unit(random), 0.2 + unit(random) * 0.6};
            } while (visible.contains(at) || std::abs(at.x - view.centre().x) < 0.01);
        }
        const std::string name = "ST" + std::to_string(i) + "-" + std::to_string(i % 16);
        // Some stations moving, some heard long ago.
        const double heard = nowUtc - (i % 7 == 0 ? 0.05 : 0.001);
        fields.symbolTable = i % 3 == 0 ? "\\" : "/";
        fields.symbolCode = std::string(1, codes[i % 10]);
        const int fixes = i % 5 == 0 ? 3 : 1;
        for (int fix = 0; fix < fixes; ++fix) {
            // Each later fix lies 2e-5 of the world further left and up, which gives the trail its
            // length.
            const double latitude = webMercator::latitudeOf(at.y - fix * 2e-5);
            const double longitude = webMercator::longitudeOf(at.x - fix * 2e-5);
            // Times ascend: three fixes fall 0.003, 0.002 and 0.001 before `heard`.
            const double time = heard - (fixes - fix) * 0.001;
            table.UpdateStation(name, 0, latitude, longitude, 0, 0, 0, "", "AGWPE", name, 65535,
                                time, 0, &time);
            // Names are unique and a station's fixes follow each other, so the last row is the one
            // just written.
            stations.stationWritten(table, table.rowCount(), fields);
        }
    }
    // Takes away the changes gathered while filling, so they do not count in the first batch
    // measured.
    stations.takeChanges();
}
