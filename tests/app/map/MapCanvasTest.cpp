#include "app/map/MapCanvas.h"
#include "app/map/BaseMapPainter.h"
#include "aprs/PacketFields.h"
#include "base/LocaleTexts.h"
#include "intake/StationTable.h"
#include "map/BaseMap.h"
#include "map/MapStations.h"
#include "map/SymbolSet.h"
#include "support/FixedClock.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

// Times are in days, so a minute is 1/1440 of one; 30 minutes are about 0.0208.
constexpr double minute = 1.0 / 1440;

std::shared_ptr<const BaseMap> naturalEarth()
{
    // Loaded on the first call and then shared by the canvases of all tests in the process; being
    // const, it cannot be changed by one test for the next.
    static const auto map = std::make_shared<const BaseMap>(BaseMap::load(BaseMap::debianFolder));
    return map;
}

// How far two colours lie apart, the largest of the three channels.
int colourDistance(QRgb a, QRgb b)
{
    // Not a sum: (10, 20, 30) against (15, 20, 90) gives 60, from blue alone.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The order of the members matters: the table is built with the locale and the canvas with the
// stations and the clock. The canvas comes last, so it is destroyed before what it was given.
struct MapCanvasFixture : testing::Test {
    FixedClock clock{FixedClock::defaultLocal(), 0};
    EnglishUsLocaleTexts locale;
    StationTable table{locale, 0};
    MapStations stations;
    PacketFields fields;
    std::unique_ptr<MapCanvas> canvas;

    MapCanvasFixture() { makeCanvas(nullptr); }

    // Replaces the canvas. With a null symbol set the stations are drawn as generic symbols, whose
    // colours the tests know from genericSymbolFor().
    void makeCanvas(const SymbolSet* symbols)
    {
        canvas = std::make_unique<MapCanvas>(stations, clock, naturalEarth(), symbols);
        canvas->resize(800, 600);
        // Qt holds back the resize event of a widget that is not shown, so the viewport is told
        // its size directly.
        canvas->viewport().setSize(800, 600);
    }

    // Hearing a name again updates its station, which is how the tests move one. The time is the
    // caller's, so a station can be made as old as a test needs.
    void hear(const std::string& name, double latitude, double longitude, double utc,
              const std::string& symbolTable = "/", const std::string& symbolCode = ">")
    {
        table.UpdateStation(name, 0, latitude, longitude, 0, 0, 0, "\r\n" + name + " line\r\n",
                            "AGWPE", name + ">APRS:", 65535, utc, 0, &utc);
        fields.symbolTable = symbolTable;
        fields.symbolCode = symbolCode;
        // The row can be looked up only after UpdateStation has written it. The fields object is
        // reused between calls, with just the two symbol fields set anew.
        stations.stationWritten(table, table.FindStationRow(name), fields);
    }

    void look(double latitude, double longitude, int zoom)
    {
        canvas->viewport().setZoom(zoom);
        canvas->viewport().setCentre(webMercator::toUnit(latitude, longitude));
        // The viewport was changed behind the canvas's back, so the canvas has to be told, once
        // both zoom and centre are set.
        canvas->viewChanged();
    }

    QImage render()
    {
        // Takes in the station changes still waiting; no event loop runs here to do it before the
        // paint.
        canvas->flushChanges();
        QImage image(canvas->size(), QImage::Format_RGB32);
        canvas->render(&image);
        return image;
    }

    QPoint pixelOf(double latitude, double longitude) const
    {
        const ScreenPoint p = canvas->viewport().toScreen(webMercator::toUnit(latitude, longitude));
        // Rounds to the nearest pixel: 399.6 becomes 400, where the cast alone would give 399.
        return {int(std::round(p.x)), int(std::round(p.y))};
    }
};

TEST_F(MapCanvasFixture, LandAndSeaInTheirColours)
{
    look(20, 0, 3);
    const QImage image = render();
    struct Place {
        const char* name;
        double latitude;
        double longitude;
        unsigned colour;
    };
    const Place places[] = {
        {"Sahara", 23, 12, mapColours::land},
        {"Arabia", 22, 45, mapColours::land},
        {"Atlantic", 25, -40, mapColours::sea},
        {"Gulf of Guinea", -2, 3, mapColours::sea},
    };
    for (const Place& place : places) {
        const QPoint at = pixelOf(place.latitude, place.longitude);
        // A place outside the image has no valid pixel, so a wrong view stops the test here and
        // not in a misleading colour.
        ASSERT_TRUE(image.rect().contains(at)) << place.name;
        EXPECT_EQ(image.pixel(at) & 0xFFFFFF, place.colour) << place.name;
    }
    // A lake is water inside the land around it.
    look(-1, 33, 6);
    const QImage victoria = render();
    // South of the border that crosses it at 1 degree south.
    EXPECT_EQ(victoria.pixel(pixelOf(-1.6, 32.8)) & 0xFFFFFF, mapColours::sea);
    // The counterpart to the lake: land in the same picture, so a view painted all in sea colour
    // fails.
    EXPECT_EQ(victoria.pixel(pixelOf(-1, 36.5)) & 0xFFFFFF, mapColours::land);
}

TEST_F(MapCanvasFixture, GenericSymbolColourAtTheStationsPixel)
{
    hear("N0CALL", 49.0583, -72.0291, clock.utc, "/", ">");
    hear("DIGI", 49.3, -71.5, clock.utc, "/", "#");
    // The view is centred on neither station, so a symbol drawn simply in the middle of the canvas
    // would not pass.
    look(49.1, -72, 9);
    const QImage image = render();
    EXPECT_EQ(image.pixel(pixelOf(49.0583, -72.0291)) & 0xFFFFFF,
              genericSymbolFor({'/', '>', 0}).rgb);
    EXPECT_EQ(image.pixel(pixelOf(49.3, -71.5)) & 0xFFFFFF, genericSymbolFor({'/', '#', 0}).rgb);
    EXPECT_EQ(canvas->drawnStations(), 2);
}

TEST_F(MapCanvasFixture, XastirPictureAtTheStationsPixel)
{
    const auto symbols = SymbolSet::readFile(SymbolSet::debianFile);
    ASSERT_TRUE(symbols) << "scripts/setup installs xastir-data";
    makeCanvas(&*symbols);
    // A symbol whose middle pixel is opaque.
    char code = 0;
    QRgb middle = 0;
    for (char c : std::string("-#>[_kjus")) {
        const SymbolPicture* picture = symbols->find('/', c);
        // Index 10 * 20 + 10 = 210 is column 10 of row 10 in a picture 20 pixels wide, and the top
        // byte is its opacity. A middle that is not fully opaque would let the map's colour
        // through and spoil the comparison.
        if (picture && (picture->argb[10 * 20 + 10] >> 24) == 0xFF) {
            code = c;
            middle = picture->argb[10 * 20 + 10];
            break;
        }
    }
    // Still 0 when none of the listed symbols has an opaque middle.
    ASSERT_NE(code, 0);
    hear("HOUSE", 49.0583, -72.0291, clock.utc, "/", std::string(1, code));
    look(49.1, -72, 9);
    const QImage image = render();
    EXPECT_EQ(image.pixel(pixelOf(49.0583, -72.0291)) & 0xFFFFFF, middle & 0xFFFFFF) << code;
}

TEST_F(MapCanvasFixture, LabelsOfACrowdNeverOverlap)
{
    // A fixed seed gives the same crowd on each run. The running number in the names keeps all 500
    // stations distinct.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> spread(-0.05, 0.05);
    for (int i = 0; i < 500; ++i)
        hear("N" + std::to_string(i) + "ABC-" + std::to_string(i % 16), 49 + spread(random),
             -72 + spread(random), clock.utc);
    look(49, -72, 11);
    render();
    // Crowding costs labels, not symbols: all 500 stations are still drawn.
    EXPECT_EQ(canvas->drawnStations(), 500);
    const auto& labels = canvas->drawnLabels();
    EXPECT_GT(labels.size(), 20u);
    EXPECT_LT(labels.size(), 500u);
    // Starting j after i compares each pair once and no label with itself.
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            ASSERT_FALSE(labels[i].overlaps(labels[j])) << i << " " << j;
    // Zoomed in, the same crowd has room for more labels.
    const std::size_t labelsAt11 = labels.size();
    look(49, -72, 12);
    render();
    EXPECT_EQ(canvas->drawnStations(), 500);
    EXPECT_GT(canvas->drawnLabels().size(), labelsAt11);
}

TEST_F(MapCanvasFixture, KeepsLaidOutLabelsOnlyForTheViewLastPainted)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> spread(-0.05, 0.05);
    // Two crowds 82 degrees of longitude apart, so neither view shows a station of the other.
    for (int i = 0; i < 300; ++i) {
        hear("W" + std::to_string(i), 49 + spread(random), -72 + spread(random), clock.utc);
        hear("E" + std::to_string(i), 49 + spread(random), 10 + spread(random), clock.utc);
    }
    look(49, -72, 12);
    render();
    const std::size_t west = canvas->drawnLabels().size();
    EXPECT_GT(west, 20u);
    EXPECT_EQ(canvas->preparedLabels(), west);
    look(49, 10, 12);
    render();
    EXPECT_GT(canvas->drawnLabels().size(), 20u);
    // Labels kept from the western view would make this larger than the number drawn.
    EXPECT_EQ(canvas->preparedLabels(), canvas->drawnLabels().size());
    // Back in the first view the same labels are drawn again.
    look(49, -72, 12);
    render();
    EXPECT_EQ(canvas->drawnLabels().size(), west);
    EXPECT_EQ(canvas->preparedLabels(), west);
}

// A station that leaves the map renumbers the last one; the labels stay as they were made and
// are neither measured nor laid out again (a killed object's removal at every few packets
// did that for every label in view).
TEST_F(MapCanvasFixture, ARemovedStationLeavesTheOtherLabelsAsTheyWere)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-0.05, 0.05);
    for (int i = 0; i < 200; ++i)
        hear("S" + std::to_string(i), 49 + spread(random), -72 + spread(random), clock.utc);
    look(49, -72, 12);
    render();
    const std::size_t labelled = canvas->drawnLabels().size();
    ASSERT_GT(labelled, 20u);
    const std::size_t measured = canvas->measuredLabels();
    stations.remove({"S0"});
    render();
    EXPECT_EQ(canvas->drawnStations(), 199);
    EXPECT_GE(canvas->drawnLabels().size(), labelled - 1);
    EXPECT_EQ(canvas->measuredLabels(), measured);
    EXPECT_EQ(canvas->preparedLabels(), canvas->drawnLabels().size());
}

TEST_F(MapCanvasFixture, StationsNotHeardForHalfAnHourAreFaded)
{
    // One minute to either side of the half hour.
    hear("FRESH", 49.0, -72.1, clock.utc - 29 * minute);
    hear("STALE", 49.0, -71.9, clock.utc - 31 * minute);
    look(49, -72, 10);
    const QImage image = render();
    // An RGB32 image reads back with full opacity, so the expected colour needs it too for the
    // direct comparison.
    const QRgb symbol = genericSymbolFor({'/', '>', 0}).rgb | 0xFF000000;
    const QRgb fresh = image.pixel(pixelOf(49.0, -72.1));
    const QRgb stale = image.pixel(pixelOf(49.0, -71.9));
    EXPECT_EQ(fresh, symbol);
    // Faded: mostly the map behind it.
    EXPECT_GT(colourDistance(stale, symbol), 60);
    // 30 pixels below the station is clear of its symbol and shows the plain map.
    const QRgb behind = image.pixel(pixelOf(49.0, -71.9) + QPoint(0, 30));
    EXPECT_LT(colourDistance(stale, behind), colourDistance(stale, symbol));
}

TEST_F(MapCanvasFixture, AFollowedStationStaysInViewAsItMoves)
{
    hear("MOVER", 49.0, -72.0, clock.utc);
    hear("OTHER", 49.0, -72.01, clock.utc);
    look(49, -72, 12);
    render();
    // Following starts with the station in view. The loop never calls look(), so only the canvas
    // itself can bring the moved station back.
    canvas->setFollowed(stations.find("MOVER"));
    const QRect area = canvas->rect();
    for (double step = 1; step <= 5; ++step) {
        // Each step leaves the view as it was.
        hear("MOVER", 49.0 + 0.1 * step, -72.0 + 0.2 * step, clock.utc + step * minute);
        render();
        EXPECT_TRUE(area.contains(canvas->screenPosition(stations.find("MOVER")).toPoint()))
            << step;
    }
    // Another station moving out of view does not move the map.
    const webMercator::UnitPoint centre = canvas->viewport().centre();
    hear("OTHER", 10, 10, clock.utc + 6 * minute);
    render();
    // Compared exactly, since the centre must not have been touched at all.
    EXPECT_EQ(canvas->viewport().centre().x, centre.x);
}

TEST_F(MapCanvasFixture, TrailsAreDrawnUnlessSwitchedOff)
{
    // Six fixes 0.04 degrees apart, from -72.1 to -71.9, a minute between each.
    for (int i = 0; i < 6; ++i)
        hear("MOVER", 49.0, -72.1 + i * 0.04, clock.utc + i * minute);
    look(49, -72, 11);
    const QPoint midway = pixelOf(49.0, -72.1 + 0.5 * 0.04 * 1);  // between the first two fixes
    const QImage withTrail = render();
    // The view stays as it was, so a difference at the chosen pixel comes from the trail.
    canvas->setTrailsShown(false);
    const QImage without = render();
    EXPECT_GT(colourDistance(withTrail.pixel(midway), without.pixel(midway)), 40);
}

TEST_F(MapCanvasFixture, FindsTheStationUnderAClick)
{
    hear("A", 49.0, -72.0, clock.utc);
    hear("B", 49.0, -71.99, clock.utc);
    look(49, -72, 12);
    render();
    // A click need not hit the exact middle: 3 pixels right and 2 up still finds the station.
    EXPECT_EQ(canvas->stationAt(QPointF(pixelOf(49.0, -72.0)) + QPointF(3, -2)),
              stations.find("A"));
    EXPECT_EQ(canvas->stationAt(QPointF(pixelOf(49.0, -71.99))), stations.find("B"));
    // 40 pixels below is out of reach of both stations, and -1 stands for none.
    EXPECT_EQ(canvas->stationAt(QPointF(pixelOf(49.0, -72.0)) + QPointF(0, 40)), -1);
}

// Two stations three pixels apart: the more important one's symbol is the one seen where
// they overlap, whatever order they were heard in.
struct OverlapCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    double carMinutesAgo;
    double digiMinutesAgo;
    bool carSelected;
    // The expected outcome; the fields before it are the input.
    bool carOnTop;
};

class MapCanvasOverlap : public MapCanvasFixture,
                         public testing::WithParamInterface<OverlapCase> { };

TEST_P(MapCanvasOverlap, TheMoreImportantSymbolIsOnTop)
{
    const OverlapCase c = GetParam();
    look(49, -72, 10);
    const auto placeAt = [this](double x, double y) { return canvas->viewport().toUnit({x, y}); };
    const webMercator::UnitPoint car = placeAt(400, 300);
    const webMercator::UnitPoint digi = placeAt(403, 300);
    // Turns a canvas pixel back into latitude and longitude, so the overlap can be laid out in
    // pixels. It relies on the view already being set.
    const auto hearAt = [this](const char* name, webMercator::UnitPoint at, double minutesAgo,
                               const char* code) {
        hear(name, webMercator::latitudeOf(at.y), webMercator::longitudeOf(at.x),
             clock.utc - minutesAgo * minute, "/", code);
    };
    // The older of the two is heard first, so the order of arrival does not decide.
    if (c.carMinutesAgo >= c.digiMinutesAgo) {
        hearAt("CAR", car, c.carMinutesAgo, ">");
        hearAt("DIGI", digi, c.digiMinutesAgo, "#");
    } else {
        hearAt("DIGI", digi, c.digiMinutesAgo, "#");
        hearAt("CAR", car, c.carMinutesAgo, ">");
    }
    if (c.carSelected)
        canvas->setSelected(stations.find("CAR"));
    const QImage image = render();
    const unsigned expected =
        c.carOnTop ? genericSymbolFor({'/', '>', 0}).rgb : genericSymbolFor({'/', '#', 0}).rgb;
    // With equal colours the check below would pass whichever symbol was on top.
    ASSERT_NE(genericSymbolFor({'/', '>', 0}).rgb, genericSymbolFor({'/', '#', 0}).rgb);
    // The middle of the one below lies under the other's symbol.
    const QPoint under = c.carOnTop ? QPoint(403, 300) : QPoint(400, 300);
    EXPECT_EQ(image.pixel(under) & 0xFFFFFF, expected);
    EXPECT_EQ(canvas->drawnStations(), 2);
}

// Times are minutes ago, so the smaller number was heard later and wins. The third case has the
// times of the first, and only the selection turns the result round.
INSTANTIATE_TEST_SUITE_P(Cases, MapCanvasOverlap,
                         testing::Values(OverlapCase{"DigiHeardLater", 5, 1, false, false},
                                         OverlapCase{"CarHeardLater", 1, 5, false, true},
                                         OverlapCase{"SelectedCarHeardEarlier", 5, 1, true, true}),
                         [](const testing::TestParamInfo<OverlapCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MapCanvasFixture, WithoutTheOfflineMapItStillDrawsStations)
{
    // A folder that does not exist leaves the canvas with an empty map and a problem text, which
    // names the package to install.
    canvas = std::make_unique<MapCanvas>(
        stations, clock, std::make_shared<const BaseMap>(BaseMap::load("/nonexistent")), nullptr);
    canvas->resize(400, 300);
    canvas->viewport().setSize(400, 300);
    EXPECT_NE(canvas->baseMapProblem().find("marble-qt-data"), std::string::npos);
    hear("N0CALL", 49.0583, -72.0291, clock.utc);
    look(49.0583, -72.0291, 8);
    const QImage image = render();
    EXPECT_EQ(image.pixel(pixelOf(49.0583, -72.0291)) & 0xFFFFFF,
              genericSymbolFor({'/', '>', 0}).rgb);
}

}  // namespace

// One station changes beside a labelled neighbour: the canvas painted by the repaint the
// change asks for equals, pixel for pixel, the canvas painted whole.
struct PartialRepaintCase {
    const char* what;
    // The changed station's place before (unless it is new) and after, in pixels from the
    // neighbour; it is heard after the neighbour, so its label comes first.
    bool added;
    QPoint before;
    QPoint after;
    // The changed station leaves the map instead of moving; a station heard after it takes
    // its index.
    bool removed = false;
};

class MapCanvasPartialRepaint : public MapCanvasFixture,
                                public testing::WithParamInterface<PartialRepaintCase> {
protected:
    // Pixels are converted with the current view, so look() has to come first.
    void hearAt(const std::string& name, QPoint pixel, double utc)
    {
        const webMercator::UnitPoint at =
            canvas->viewport().toUnit({double(pixel.x()), double(pixel.y())});
        hear(name, webMercator::latitudeOf(at.y), webMercator::longitudeOf(at.x), utc);
    }

    // Pixels outside the area keep what the image held before. The clip follows the region's exact
    // shape, while paintMap is given only the rectangle round it.
    void paint(QImage& image, const QRegion& area)
    {
        QPainter painter(&image);
        painter.setClipRegion(area);
        canvas->paintMap(painter, area.boundingRect());
    }
};

TEST_P(MapCanvasPartialRepaint, EqualsTheWholeRepaint)
{
    const PartialRepaintCase& c = GetParam();
    canvas->show();
    look(49, -72, 12);
    const QPoint neighbour(400, 300);
    hearAt("NEIGHBOUR-12", neighbour, clock.utc - 10 * minute);
    hearAt("FARTHER", neighbour + QPoint(150, 0), clock.utc - 9 * minute);
    if (!c.added)
        hearAt("CHANGED", neighbour + c.before, clock.utc - 8 * minute);
    hearAt("LATEST", neighbour + QPoint(-300, -240), clock.utc - 7 * minute);
    canvas->flushChanges();
    QImage partial(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    paint(partial, QRegion(canvas->rect()));
    const auto neighbourLabelled = [&] {
        const QPointF inLabel = QPointF(neighbour) + QPointF(16, 0);
        for (const ScreenRect& box : canvas->drawnLabels())
            if (box.left <= inLabel.x() && inLabel.x() <= box.right && box.top <= inLabel.y() &&
                inLabel.y() <= box.bottom)
                return true;
        return false;
    };
    const bool labelledBefore = neighbourLabelled();

    if (c.removed)
        stations.remove({"changed"});
    else
        hearAt("CHANGED", neighbour + c.after, clock.utc - 1 * minute);
    canvas->flushChanges();
    const QRegion area = canvas->repaintedArea();
    ASSERT_FALSE(area.isEmpty());
    EXPECT_NE(area.boundingRect(), canvas->rect()) << "the change repainted the whole canvas";
    paint(partial, area);
    const bool labelledAfter = neighbourLabelled();

    QImage whole(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    canvas->viewChanged();
    paint(whole, QRegion(canvas->rect()));
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            differing += partial.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0) << c.what;
    // The case does what it says: the neighbour's label is pushed out, or let in again.
    EXPECT_NE(labelledBefore, labelledAfter) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapCanvasPartialRepaint,
    testing::Values(
        // A new station just above the neighbour takes its label's place.
        PartialRepaintCase{"new above", true, {}, {4, -8}},
        // A station that held the place moves away, and the neighbour's label comes back.
        PartialRepaintCase{"moves away", false, {4, -8}, {0, 120}},
        // A station far off moves next to the neighbour.
        PartialRepaintCase{"moves in", false, {-200, 100}, {12, 6}},
        // A killed object that held the place leaves the map, and the neighbour's label
        // comes back.
        PartialRepaintCase{"removed", false, {4, -8}, {}, true}));

// Fit all for stations on both sides of 180 degrees shows a few degrees round the seam, with
// the sea on both sides of it (no edge of the world), and a drag across it moves on smoothly.
TEST_F(MapCanvasFixture, TheWorldHasNoEdgeAt180Degrees)
{
    // The two are one degree apart across the seam, but 359 degrees the other way round.
    hear("FIJI", -17.5, 179.5, clock.utc);
    hear("TONGA", -18.0, -179.5, clock.utc);
    canvas->fitAllStations();
    // A fit that took the long way round would have to zoom out to nearly the whole world.
    EXPECT_GE(canvas->viewport().zoom(), 6);
    const QRect area = canvas->rect();
    for (int s = 0; s < 2; ++s)
        EXPECT_TRUE(area.contains(canvas->screenPosition(s).toPoint())) << s;
    // Stations are numbered in the order heard, so 0 is FIJI, west of the seam, and 1 is TONGA,
    // east of it.
    EXPECT_LT(canvas->screenPosition(0).x(), canvas->screenPosition(1).x());
    const auto noEdge = [&](const QImage& image) {
        // One row across the middle is enough, as an edge at 180 degrees would run from top to
        // bottom through it.
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, image.height() / 2) & 0xFFFFFF) == mapColours::outside)
                return false;
        return true;
    };
    EXPECT_TRUE(noEdge(render()));

    const QPointF tonga = canvas->screenPosition(1);
    for (int step = 0; step < 8; ++step) {
        canvas->viewport().panBy(-150, 0);
        canvas->viewChanged();
    }
    // Eight steps of 150 pixels make 1200, more than the canvas is wide. The position must run on
    // past the left border and not jump by a world's width when the centre crosses the seam.
    EXPECT_NEAR(canvas->screenPosition(1).x(), tonga.x() - 1200, 1e-6);
    EXPECT_TRUE(noEdge(render()));
}

namespace {

// A view that follows the fit stays where it is while arriving stations fall inside it, and
// moves (by whole pixels at the same zoom) only for one outside it.
TEST_F(MapCanvasFixture, AFittedViewMovesOnlyForAStationOutsideIt)
{
    hear("WEST", 46.0, -72.0, clock.utc);
    hear("EAST", 46.5, -70.0, clock.utc);
    canvas->fitAllStations();
    render();
    const MapViewport fitted = canvas->viewport();
    int moved = 0;
    QObject::connect(canvas.get(), &MapCanvas::viewMoved, [&] { ++moved; });

    // South of both, so the stations' bounds grow, but well inside the view.
    hear("INSIDE", 45.9, -71.2, clock.utc);
    render();
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(canvas->viewport().centre().x, fitted.centre().x);
    EXPECT_EQ(canvas->viewport().centre().y, fitted.centre().y);

    // Just east of the view's edge: the view moves to take it in, at the same zoom.
    const ScreenPoint edge{canvas->viewport().width() - 20.0, 300};
    const webMercator::UnitPoint outside = canvas->viewport().toUnit(edge);
    hear("OUTSIDE", webMercator::latitudeOf(outside.y), webMercator::longitudeOf(outside.x),
         clock.utc);
    render();
    EXPECT_EQ(moved, 1);
    ASSERT_EQ(canvas->viewport().zoom(), fitted.zoom());
    const double dx = (canvas->viewport().centre().x - fitted.centre().x) * fitted.worldPixels();
    EXPECT_GT(dx, 0);
    EXPECT_NEAR(dx, std::round(dx), 1e-6);
    for (int s = 0; s < stations.count(); ++s)
        EXPECT_TRUE(canvas->rect().contains(canvas->screenPosition(s).toPoint())) << s;
}

}  // namespace

namespace {

// The stations list asks for a symbol's picture for every cell it paints: it gets the same
// picture each time, so the caches of scaled icons behind the list hold one entry a symbol
// instead of one a paint.
TEST_F(MapCanvasFixture, HandsOutOnePictureASymbol)
{
    const StationSymbol car{'/', '>', 0};
    const StationSymbol digi{'\\', '#', 'S'};
    const QPixmap first = canvas->symbolPicture(car);
    EXPECT_EQ(canvas->symbolPicture(car).cacheKey(), first.cacheKey());
    EXPECT_NE(canvas->symbolPicture(digi).cacheKey(), first.cacheKey());
    EXPECT_EQ(first.size(), QSize(SymbolAtlas::cellSize, SymbolAtlas::cellSize));
    // Another symbol set draws other pictures.
    canvas->setSymbolSet(nullptr);
    EXPECT_NE(canvas->symbolPicture(car).cacheKey(), first.cacheKey());
}

}  // namespace
