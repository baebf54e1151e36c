// MapPaint: one repaint of the live map's drawing area with 1,000 stations in view, once with
// those alone and once with 29,000 more outside the view. The offline map is read from the
// installed Natural Earth files and drawn once for the view, as the window does; what is
// measured is the repaint over it: trails, symbols and labels. The second case should cost
// about what the first does.
//
// MapPan: the frame of a pan step over the same scene (below).
//
//   vistrel_map_bench [--benchmark_filter=MapPaint|MapPan]

#include "MapBenchScene.h"

#include "app/map/BaseMapPainter.h"
#include "app/map/MapCanvas.h"
#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "intake/StationTable.h"
#include "map/BaseMap.h"
#include "map/MapStations.h"
#include "map/SymbolSet.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <clocale>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr double viewLatitude = 49.0;
constexpr double viewLongitude = -72.0;
constexpr int viewZoom = 10;
constexpr int viewWidth = 1000;
constexpr int viewHeight = 700;
constexpr int stationsInView = 1000;

class FixedUtcClock final : public Clock {
public:
    double nowLocal() const override { return 46000.5; }
    double nowUtc() const override { return 46000.5; }
};

struct MapScene {
    EnglishUsLocaleTexts locale;
    StationTable table{locale, 0};
    MapStations stations;
    FixedUtcClock clock;
    std::optional<SymbolSet> symbols = SymbolSet::readFile(SymbolSet::debianFile);
    std::unique_ptr<MapCanvas> canvas;

    explicit MapScene(int total)
    {
        canvas = std::make_unique<MapCanvas>(
            stations, clock, std::make_shared<const BaseMap>(BaseMap::load(BaseMap::debianFolder)),
            symbols ? &*symbols : nullptr);
        canvas->resize(viewWidth, viewHeight);
        MapViewport& view = canvas->viewport();
        view.setSize(viewWidth, viewHeight);
        view.setZoom(viewZoom);
        view.setCentre(webMercator::toUnit(viewLatitude, viewLongitude));
        fillMapScene(table, stations, view, total, stationsInView, clock.nowUtc());
    }
};

// Paints the scene's view over and over, after a first paint that draws the offline map for
// the view and fills the symbol atlas.
void paintRepeatedly(benchmark::State& state, MapScene& scene)
{
    QImage image(viewWidth, viewHeight, QImage::Format_ARGB32_Premultiplied);
    const QRect area(0, 0, viewWidth, viewHeight);
    {
        QPainter painter(&image);
        scene.canvas->paintMap(painter, area);
    }
    for (auto _ : state) {
        // Laid out and drawn, as after a batch of changes.
        scene.canvas->layOutAgain();
        QPainter painter(&image);
        scene.canvas->paintMap(painter, area);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["drawn"] = scene.canvas->drawnStations();
    state.counters["labels"] = double(scene.canvas->drawnLabels().size());
}

// MapPan: one frame of a drag with the mouse, 50 pixels a step, over a view of 1,000 of the
// stations with the offline map: the kept picture of the offline map moves and the strip it
// uncovers is drawn, then the stations are laid out and drawn for the new view. Four steps
// one way and four back, so the view stays over the stations. The window's target is a
// frame in 16 ms.
void MapPan(benchmark::State& state)
{
    MapScene scene(int(state.range(0)));
    QImage image(viewWidth, viewHeight, QImage::Format_ARGB32_Premultiplied);
    const QRect area(0, 0, viewWidth, viewHeight);
    {
        QPainter painter(&image);
        scene.canvas->paintMap(painter, area);
    }
    int step = 0;
    for (auto _ : state) {
        scene.canvas->viewport().panBy((step++ / 4) % 2 == 0 ? 50 : -50, 0);
        scene.canvas->viewChanged();
        QPainter painter(&image);
        scene.canvas->paintMap(painter, area);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["drawn"] = scene.canvas->drawnStations();
}

BENCHMARK(MapPan)->Arg(30000)->Unit(benchmark::kMillisecond);

void MapPaint(benchmark::State& state)
{
    MapScene scene(int(state.range(0)));
    paintRepeatedly(state, scene);
}

BENCHMARK(MapPaint)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

// The same 30,000 stations with the whole world in view: every station visible.
void MapPaintWorld(benchmark::State& state)
{
    MapScene scene(int(state.range(0)));
    scene.canvas->fitAllStations();
    paintRepeatedly(state, scene);
}

BENCHMARK(MapPaintWorld)->Arg(30000)->Unit(benchmark::kMillisecond);

// The offline map alone for the world view at the window's default size: what the window's
// first paint draws before any station.
void MapBaseWorld(benchmark::State& state)
{
    const BaseMap map = BaseMap::load(BaseMap::debianFolder);
    MapViewport view;
    view.setSize(900, 593);
    view.setZoom(2);
    view.setCentre({0.5, 0.5});
    QImage image(view.width(), view.height(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        paintBaseMap(painter, map, view);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(MapBaseWorld)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
