/*
 * Runs the main window and its station map as a user would: APRS text lines go in through
 * Processline(), the pipeline turns them into map stations, and the canvas, popup and station list
 * are then checked against them. Settings travel through an INI file that the tests write before a
 * window is built and read back once it has stored something. Changes reach the canvas in batches,
 * so a test either flushes them itself to get a result at once or lets the event loop run until
 * they arrive. Station numbers are positions in the map model and can shift, which is why several
 * tests look stations up by name again after a change.
 */
#include "AppTestSupport.h"

#include "app/map/BaseMapPainter.h"
#include "app/map/MapCanvas.h"
#include "app/map/StationListPane.h"
#include "app/map/frmMap.h"
#include "map/MapStations.h"
#include "pipeline/SeekRebuild.h"
#include "platform/StationGridView.h"
#include "platform/StationTableModel.h"
#include "platform/TileFetcher.h"
#include "support/TileServer.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Adds to the base fixture a tile cache folder that lives as long as one test, and the steps for
// opening, placing and painting the map.
struct MapWindowFixture : WindowFixture {
    QTemporaryDir tileCache;

    // Builds a new copy on each call, so a test may change its copy without touching the others,
    // as the back-off test does with tileRetryMs. The settings file has to be the same in each
    // copy, since the tests write to it, build windows on it and read it back through separate
    // calls.
    frmMainOptions mapOptions() const
    {
        frmMainOptions o = options();
        o.map.tileCacheFolder = tileCache.path();
        // Both periods are short so that waits stay short. The checks that nothing happens wait 60
        // to 300 ms, which is at least three of these periods.
        o.map.batchMs = 20;
        o.map.ageMs = 20;
        return o;
    }

    // Puts the key in the [map] section: "online" is stored as map/online. The local QSettings
    // object writes the file when it goes out of scope, so a window built after this call finds
    // the value. A window that already exists is not told.
    void writeSetting(const QString& key, const QString& value)
    {
        QSettings settings(mapOptions().settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("map/") + key, value);
    }

    // The new window is built before the assignment destroys the one held so far, so for a moment
    // both exist. A test that needs the old window's settings stored must close it before calling
    // this.
    void openWindow() { window = std::make_unique<frmMain>(mapOptions()); }

    // Goes through the menu action, as a user would, then finds the map by its object name. The
    // result belongs to the main window, so it must not be used once that window is reset or
    // replaced. It is null when no map was created.
    frmMap* openMap()
    {
        window->menuItem(QStringLiteral("mnuViewMap"))->trigger();
        return window->findChild<frmMap*>(QStringLiteral("frmMap"));
    }

    // Paints the canvas into an image without needing the event loop. Painting has effects that
    // the tests rely on: drawnStations(), baseDrawn() and tilesShown() tell about the last
    // painting, and the tile tests use this call to get their requests going.
    QImage picture(frmMap* map)
    {
        // Takes in the waiting station changes first; otherwise the picture could lack a packet
        // processed just before.
        map->canvas->flushChanges();
        // A QImage of a given size starts with undefined pixels, so what the tests read from it
        // must have been painted by the canvas.
        QImage image(map->canvas->size(), QImage::Format_RGB32);
        map->canvas->render(&image);
        return image;
    }

    // The map opened close over the stations near 49.08 N 72 W, drawn once.
    frmMap* openMapAtTheStations()
    {
        frmMap* map = openMap();
        map->canvas->viewport().setZoom(12);
        map->canvas->viewport().setCentre(webMercator::toUnit(49.08, -72.0));
        // Zoom and centre were set directly on the viewport; this tells the canvas about the new
        // view.
        map->canvas->viewChanged();
        picture(map);
        return map;
    }

    // The callsigns the map's stations list shows, in name order.
    std::vector<std::string> listedNames(frmMap* map) const
    {
        const StationListModel* model = map->stationList()->model();
        const MapStations& stations = window->pipeline().mapStations();
        std::vector<std::string> names;
        for (int row = 0; row < model->rowCount(); ++row) {
            const int station = model->stationAt(row);
            // A row whose station has left gives "(gone)" instead of an index of -1 into the
            // model, so a stale row shows up as a wrong name in the comparison.
            names.push_back(station < 0 ? "(gone)" : stations.station(station).name);
        }
        // Sorting makes the result independent of the order in which the list shows its rows.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Looks the name up on every call, so the answer stays right after a seek or a removal has
    // renumbered the stations. The station must be present: find() gives -1 for an unknown name,
    // and that would go straight to screenPosition().
    QPoint onScreen(frmMap* map, const char* name) const
    {
        const MapStations& stations = window->pipeline().mapStations();
        return map->canvas->screenPosition(stations.find(name)).toPoint();
    }
};

TEST_F(MapWindowFixture, TheViewMenuOpensTheMapBeforeHelpInEveryProfile)
{
    openWindow();
    const QList<QAction*> menus = window->menuBar()->actions();
    QStringList titles;
    for (const QAction* menu : menus)
        titles << menu->text();
    const qsizetype view = titles.indexOf(QStringLiteral("&View"));
    // indexOf() gives -1 when the menu is missing. Going on would then compare the first menu, at
    // index 0, with Help and report the wrong cause.
    ASSERT_GE(view, 0) << titles.join(QLatin1Char(',')).toStdString();
    // value() gives an empty string past the end of the list, so a View menu in last place fails
    // the comparison instead of reading out of range.
    EXPECT_EQ(titles.value(view + 1), QStringLiteral("&Help"));
    QAction* item = window->menuItem(QStringLiteral("mnuViewMap"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Map"));
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    for (const char* profile :
         {"mnuProductPro", "mnuProductEncoder", "mnuProductPlayer", "mnuProductBasic"}) {
        window->menuItem(QLatin1String(profile))->trigger();
        EXPECT_TRUE(item->isVisible()) << profile;
    }

    // The window from the first half was built without this setting, so a second one is built
    // after it is stored.
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    openWindow();
    frmMap* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_TRUE(map->isWindow());
    EXPECT_EQ(map->windowTitle(), QStringLiteral("Station Map - Vistrel"));
    // A second trigger shows the same window.
    EXPECT_EQ(openMap(), map);
    // Counts the map windows as well, because finding the same one by name would not show that a
    // second had been created beside it.
    EXPECT_EQ(window->findChildren<frmMap*>().size(), 1);
}

TEST_F(MapWindowFixture, WithNoStoredViewItShowsAllStationsOrTheWorld)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    openWindow();
    frmMap* empty = openMap();
    // With no station to fit, the view falls back to the world, which means a zoom of at most 2.
    EXPECT_LE(empty->canvas->viewport().zoom(), 2);
    empty->close();

    openWindow();
    // APRS positions are degrees followed by minutes: 4903.50N is 49 + 3.50 / 60 = 49.058 degrees
    // north, and 07201.75W is 72.029 degrees west. The three stations lie in North America, Europe
    // and Australia, so a view holding all of them must span most of the world.
    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234", "AGWPE");
    window->Processline("DL1ABC-9>APRS:=5231.50N/01323.40E>", "AGWPE");
    window->Processline("VK2ABC>APRS:=3352.00S/15112.00E>", "AGWPE");
    frmMap* map = openMap();
    const QRect area = map->canvas->rect();
    // The model numbers stations in the order they were first heard, so 0 to 2 are the three lines
    // above.
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(area.contains(map->canvas->screenPosition(s).toPoint())) << s;
    EXPECT_EQ(map->canvas->drawnStations(), 0);  // nothing painted yet
    picture(map);
    EXPECT_EQ(map->canvas->drawnStations(), 3);
}

// Opening the window does not wait for the offline map: the first picture has the stations,
// and the offline map follows in a later turn of the event loop without anything else.
TEST_F(MapWindowFixture, TheFirstPictureComesAtOnceAndTheOfflineMapFollows)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    openWindow();
    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234", "AGWPE");
    window->Processline("EA1ABC>APRS:=4025.00N/00342.00W>", "AGWPE");
    frmMap* map = openMap();
    map->canvas->viewport().setZoom(3);
    map->canvas->viewport().setCentre(webMercator::toUnit(20, 0));
    // A point inland in the Sahara, far from both stations, so its pixel shows the background
    // alone: sea colour while the offline map is missing, land colour once it is drawn.
    const ScreenPoint sahara = map->canvas->viewport().toScreen(webMercator::toUnit(23, 12));
    const QImage first = picture(map);
    EXPECT_EQ(map->canvas->drawnStations(), 2);
    EXPECT_FALSE(map->canvas->baseDrawn());
    // The mask removes the alpha byte, which is 0xFF in an RGB32 image, so that the plain colour
    // value can be compared.
    EXPECT_EQ(first.pixel(int(sahara.x), int(sahara.y)) & 0xFFFFFF, mapColours::sea);
    // The macro runs the event loop while it polls. No picture() is called here, so the canvas
    // must load the offline map and repaint by itself.
    QTRY_VERIFY_WITH_TIMEOUT(map->canvas->baseDrawn(), 2000);
    const QImage later = picture(map);
    EXPECT_EQ(later.pixel(int(sahara.x), int(sahara.y)) & 0xFFFFFF, mapColours::land);
    EXPECT_EQ(map->canvas->drawnStations(), 2);
}

TEST_F(MapWindowFixture, SizeCentreZoomAndOpenAreKeptForTheNextStart)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    openWindow();
    frmMap* map = openMap();
    map->resize(700, 500);
    map->canvas->viewport().setZoom(9);
    map->canvas->viewport().setCentre(webMercator::toUnit(52.52, 13.405));
    map->canvas->viewChanged();
    // The map is still open when the main window closes, and that is what stores map/open as 1.
    // Closing the map first, as done further down, leaves it closed at the next start.
    window->close();
    window.reset();

    // Opened after the window is gone, so it reads what was stored on closing.
    QSettings stored(mapOptions().settingsFile, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("map/open")).toString(), QStringLiteral("1"));
    EXPECT_EQ(stored.value(QStringLiteral("map/zoom")).toString(), QStringLiteral("9"));
    EXPECT_EQ(stored.value(QStringLiteral("map/width")).toString(), QStringLiteral("700"));

    openWindow();
    // Looks for the map without triggering the menu item: it has to have been opened by the main
    // window's own start.
    frmMap* again = window->findChild<frmMap*>(QStringLiteral("frmMap"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->size(), QSize(700, 500));
    EXPECT_EQ(again->canvas->viewport().zoom(), 9);
    // The centre passes through the settings file and the map projection, so it is compared within
    // a millionth of a degree and not exactly.
    EXPECT_NEAR(webMercator::latitudeOf(again->canvas->viewport().centre().y), 52.52, 1e-6);
    EXPECT_NEAR(webMercator::longitudeOf(again->canvas->viewport().centre().x), 13.405, 1e-6);

    // Closed by the user, it stays closed at the next start.
    again->close();
    window->close();
    openWindow();
    EXPECT_EQ(window->findChild<frmMap*>(QStringLiteral("frmMap")), nullptr);
}

TEST_F(MapWindowFixture, AClickSelectsTheGridRowAndShowsTheDescriptionAsPlainText)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    openWindow();
    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234", "AGWPE");
    // The comment holds a tag and an ampersand. Shown as rich text, the tag would vanish from the
    // popup and its word would turn bold.
    window->Processline("W1AW>APRS:!4905.50N/07159.75W-<b>bold</b> & more", "AGWPE");
    frmMap* map = openMap();
    map->canvas->viewport().setZoom(12);
    map->canvas->viewport().setCentre(webMercator::toUnit(49.08, -72.0));
    map->canvas->viewChanged();
    picture(map);

    const int w1aw = window->pipeline().table().FindStationRow("W1AW");
    const int station = window->pipeline().mapStations().find("W1AW");
    // Taken before the click and compared with the station's position afterwards, to show that
    // selecting did not recentre the map.
    const QPoint at = map->canvas->screenPosition(station).toPoint();
    QTest::mouseClick(map->canvas, Qt::LeftButton, {}, at);
    const QModelIndex current = window->vaSpread1->selectionModel()->currentIndex();
    // FindStationRow() counts rows from 1 and the Qt model from 0, so table row 2 is model row 1.
    EXPECT_EQ(current.row(), w1aw - 1);
    ASSERT_NE(map->stationPopup(), nullptr);
    EXPECT_TRUE(map->stationPopup()->isVisible());
    EXPECT_EQ(map->stationPopup()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(map->stationPopup()->text().startsWith(QStringLiteral("W1AW\n")));
    EXPECT_TRUE(map->stationPopup()->text().contains(QStringLiteral("<b>bold</b> & more")));
    // What the station said closes the popup, as plain text too.
    EXPECT_TRUE(map->stationPopup()->text().endsWith(QStringLiteral("\n<b>bold</b> & more")));
    // The click selected; it did not move the map.
    EXPECT_NEAR(map->canvas->screenPosition(station).x(), at.x(), 1);
}

TEST_F(MapWindowFixture, SelectingAGridRowCentresTheMapOnThatStation)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    openWindow();
    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234", "AGWPE");
    window->Processline("VK2ABC>APRS:=3352.00S/15112.00E>", "AGWPE");
    frmMap* map = openMap();
    // The map is open before the row is selected, so this checks the path from the grid to the
    // map, the reverse of a click on the canvas.
    window->vaSpread1->selectRow(window->pipeline().table().FindStationRow("VK2ABC") - 1);
    const QPointF centre(map->canvas->width() / 2.0, map->canvas->height() / 2.0);
    const QPointF vk2 =
        map->canvas->screenPosition(window->pipeline().mapStations().find("VK2ABC"));
    // One pixel of tolerance covers rounding, since the middle of a canvas with an odd width or
    // height falls on half a pixel.
    EXPECT_NEAR(vk2.x(), centre.x(), 1);
    EXPECT_NEAR(vk2.y(), centre.y(), 1);
}

TEST_F(MapWindowFixture, TheTrackedStationIsFollowed)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    openWindow();
    window->Processline("N0CALL>APRS:!4903.50N/07201.75W>", "AGWPE");
    frmMap* map = openMap();
    map->canvas->viewport().setZoom(13);
    map->canvas->viewChanged();
    StationTableModel& model = window->stationModel();
    // Setting the check state of the Track cell is what a click on its box does. The column
    // constants count from 1, hence the - 1.
    ASSERT_TRUE(
        model.setData(model.index(0, StationColumn::Track - 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(map->canvas->followed(), 0);
    // Moves the station 10 minutes of latitude north and 30 minutes of longitude east. At zoom 13,
    // with the usual 256-pixel tiles, half a degree of longitude is about 2900 pixels, so the
    // station is far outside the canvas unless the view follows it.
    window->Processline("N0CALL>APRS:!4913.50N/07131.75W>", "AGWPE");
    QTRY_VERIFY_WITH_TIMEOUT(map->canvas->rect().contains(map->canvas->screenPosition(0).toPoint()),
                             2000);
    ASSERT_TRUE(
        model.setData(model.index(0, StationColumn::Track - 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(map->canvas->followed(), -1);
}

TEST_F(MapWindowFixture, FailingTilesLeaveTheOfflineMapAndSaySoOnce)
{
    TileServer server;
    // This tile covers the Sahara point checked below: (12 + 180) / 360 * 8 = 4.27 gives column 4,
    // and 23 degrees north falls in row 3. Its answer has status 200 but a body that is no image,
    // so a good status alone must not count as a tile. The other paths have no answer set.
    server.answer("/3/4/3.png", {200, "<html>no picture</html>", "text/html"});
    writeSetting(QStringLiteral("tiles"), server.urlTemplate());
    openWindow();
    frmMap* map = openMap();
    ASSERT_TRUE(map->onlineTilesAction->isChecked());
    map->canvas->viewport().setZoom(3);
    map->canvas->viewport().setCentre(webMercator::toUnit(20, 0));
    map->canvas->viewChanged();
    picture(map);
    // Both conditions are needed: pendingCount() is also 0 before the first request goes out, and
    // more than two requests make sure that several tiles had the chance to fail.
    QTRY_VERIFY_WITH_TIMEOUT(
        map->tileFetcher()->pendingCount() == 0 && server.requests().size() > 2, 5000);
    // Leaves time for a late second message, which the count below would catch.
    expectNothingMore(100);
    const QImage image = picture(map);
    const ScreenPoint sahara = map->canvas->viewport().toScreen(webMercator::toUnit(23, 12));
    EXPECT_EQ(image.pixel(int(sahara.x), int(sahara.y)) & 0xFFFFFF, mapColours::land);
    EXPECT_FALSE(map->canvas->tilesShown());
    const QStringList unavailable =
        map->statusHistory().filter(QStringLiteral("Online tiles unavailable"));
    EXPECT_EQ(unavailable.size(), 1) << map->statusHistory().join(QLatin1Char('|')).toStdString();
    // value(0) is an empty string if the message never came, so this line stays valid after a
    // failed count above.
    EXPECT_EQ(map->statusLine->text(), unavailable.value(0));
}

TEST_F(MapWindowFixture, TilesArriveOverTheOfflineMapWithTheirAttribution)
{
    TileServer server;
    // Zoom 3 has 2^3 = 8 columns and 8 rows, so these 64 answers cover the whole world and no
    // request at this zoom can fail.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            server.answer(QStringLiteral("/3/%1/%2.png").arg(x).arg(y).toLatin1(),
                          {200, TileServer::png(qRgb(255, 0, 255))});
    writeSetting(QStringLiteral("tiles"), server.urlTemplate());
    openWindow();
    frmMap* map = openMap();
    map->canvas->viewport().setZoom(3);
    map->canvas->viewport().setCentre(webMercator::toUnit(20, 0));
    map->canvas->viewChanged();
    // Counted once the view is set and before the first picture, so it is the number of requests
    // that one painting should cause.
    const std::size_t visible = map->canvas->viewport().visibleTiles().size();
    picture(map);
    QTRY_VERIFY_WITH_TIMEOUT(std::size_t(server.requests().size()) >= visible &&
                                 map->tileFetcher()->pendingCount() == 0,
                             5000);
    const QImage image = picture(map);
    const ScreenPoint sahara = map->canvas->viewport().toScreen(webMercator::toUnit(23, 12));
    // No mask here: qRgb() sets the alpha byte to 0xFF, and so does the RGB32 image.
    EXPECT_EQ(image.pixel(int(sahara.x), int(sahara.y)), qRgb(255, 0, 255));
    EXPECT_TRUE(map->canvas->tilesShown());
    // Only the visible tiles were asked for.
    EXPECT_EQ(std::size_t(server.requests().size()), visible);

    // Switched off: no further request, whatever the view shows.
    map->onlineTilesAction->trigger();
    EXPECT_FALSE(map->onlineTilesAction->isChecked());
    const qsizetype asked = server.requests().size();
    // A zoom not shown before needs tiles that were never fetched, so a request would go out if
    // the switch were ignored.
    map->canvas->viewport().setZoom(5);
    map->canvas->viewChanged();
    picture(map);
    expectNothingMore(300);
    EXPECT_EQ(server.requests().size(), asked);
}

}  // namespace

// Opened while one station is known, the map shows that station with its surroundings and
// fits the stations heard next, until the user moves the view: then it stays where they put it.
TEST_F(MapWindowFixture, TheViewFollowsTheFitUntilTheUserPansIt)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    openWindow();
    const char* lines[] = {
        "VE2AAA>APRS:=4630.00N/07200.00W>", "VE2AAB>APRS:=4500.00N/07500.00W>",
        "VE2AAC>APRS:=4700.00N/07100.00W>", "VE2AAD>APRS:=4545.00N/07330.00W-",
        "VE2AAE>APRS:=4615.00N/07045.00W-", "VE2AAF>APRS:=4700.00N/07500.00W-",
        "VE2AAG>APRS:=4500.00N/07100.00W-", "VE2AAH>APRS:=4640.00N/07215.00W>",
        "VE2AAI>APRS:=4520.00N/07350.00W>", "VE2AAJ>APRS:=4650.00N/07310.00W-",
    };
    // Just the first station is known when the map opens; the other nine arrive while it is open
    // and have to widen the fit.
    window->Processline(lines[0], "AGWPE");
    frmMap* map = openMap();
    MapCanvas* canvas = map->canvas;
    EXPECT_TRUE(canvas->rect().contains(canvas->screenPosition(0).toPoint()));
    // A single point has no extent to fit, so the zoom needs a limit: 120 pixels must cover at
    // least 5 km, which is about 42 metres per pixel or more.
    EXPECT_GE(canvas->viewport().metresPerPixel() * 120, 5000);

    for (std::size_t i = 1; i < std::size(lines); ++i)
        window->Processline(lines[i], "AGWPE");
    // Reads the positions anew on each call, so the wait below can poll it while the batches
    // arrive and the view is refitted.
    const auto allInView = [&] {
        for (int s = 0; s < 10; ++s)
            if (!canvas->rect().contains(canvas->screenPosition(s).toPoint()))
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allInView(), 2000);
    EXPECT_EQ(window->pipeline().mapStations().count(), 10);

    // A drag of 150 pixels to the right: the user's view from now on.
    const QPoint from(canvas->width() / 2, canvas->height() / 2);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 3; ++step) {
        // A move event names no button as its cause but lists the left one as held, which is how
        // Qt reports a drag. The three steps end 50, 100 and 150 pixels from the start.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(50 * step, 0)),
                         canvas->mapToGlobal(QPointF(from + QPoint(50 * step, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(150, 0));
    EXPECT_FALSE(canvas->followsFit());
    const webMercator::UnitPoint panned = canvas->viewport().centre();
    const int zoom = canvas->viewport().zoom();
    // A station on the other side of the world and a new position for a known one: either could
    // change a view that was still being fitted.
    window->Processline("VK2ABC>APRS:=3352.00S/15112.00E>", "AGWPE");
    window->Processline("VE2AAA>APRS:=4631.00N/07201.00W>", "AGWPE");
    // hasChanges() turning false shows that the batch was taken in. Comparing the view earlier
    // would prove nothing, as the new stations might not have reached the map.
    QTRY_VERIFY_WITH_TIMEOUT(!window->pipeline().mapStations().hasChanges(), 2000);
    expectNothingMore(60);
    // Compared exactly, because a view that nobody touches keeps the very same numbers.
    EXPECT_EQ(canvas->viewport().centre().x, panned.x);
    EXPECT_EQ(canvas->viewport().centre().y, panned.y);
    EXPECT_EQ(canvas->viewport().zoom(), zoom);

    // Fit all returns to following the fit.
    map->fitAllAction->trigger();
    EXPECT_TRUE(canvas->followsFit());
    EXPECT_TRUE(canvas->rect().contains(
        canvas->screenPosition(window->pipeline().mapStations().find("VK2ABC")).toPoint()));
}

// With the clock standing past the fade age and nothing else happening, the window fades the
// silent station and cuts its trail by itself; the fade age comes from [map].
TEST_F(MapWindowFixture, SilentStationsFadeByThemselves)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    writeSetting(QStringLiteral("fade"), QStringLiteral("20"));
    openWindow();
    window->Processline("N0CALL>APRS:!4903.50N/07201.75W>", "AGWPE");
    // Ten minutes of longitude east at the same latitude, so the trail is a horizontal line. At
    // zoom 11 it is about 240 pixels long, which leaves its middle clear of the symbol.
    window->Processline("N0CALL>APRS:!4903.50N/07151.75W>", "AGWPE");
    frmMap* map = openMap();
    MapCanvas* canvas = map->canvas;
    canvas->viewport().setZoom(11);
    canvas->viewport().setCentre(webMercator::toUnit(49.06, -71.95));
    canvas->viewChanged();
    // The reference is kept while the clock moves on, so fadeNoted and trail are read later from
    // the same station without another lookup.
    const MapStation& station = window->pipeline().mapStations().station(0);
    ASSERT_EQ(station.trail.size(), 2U);
    const QPoint symbol = canvas->screenPosition(0).toPoint();
    // Only x needs averaging, since both points have the same y.
    const ScreenPoint halfway = canvas->viewport().toScreen(
        {(station.trail[0].point.x + station.trail[1].point.x) / 2, station.trail[0].point.y});
    const QImage heard = picture(map);

    // The clock counts in days, and a day has 1440 minutes. This step makes 19 minutes, just under
    // the fade age of 20; the next adds 1.5 and reaches 20.5.
    clock.set(clock.local + 19.0 / 1440);
    expectNothingMore(100);
    EXPECT_FALSE(station.fadeNoted);
    clock.set(clock.local + 1.5 / 1440);
    // Waits for the fade to be noted and also for the map to have taken the change in, because the
    // picture below depends on both.
    QTRY_VERIFY_WITH_TIMEOUT(station.fadeNoted && !window->pipeline().mapStations().hasChanges(),
                             2000);
    EXPECT_EQ(station.trail.size(), 1U);
    // Rendered directly and not through picture(), which would flush the changes itself and hide a
    // window that failed to do so.
    QImage silent(canvas->size(), QImage::Format_RGB32);
    canvas->render(&silent);
    EXPECT_NE(silent.pixel(symbol), heard.pixel(symbol));
    // The trail is thin, so y is rounded to the nearest pixel row. For x the fraction does not
    // matter, as the line runs horizontally.
    const QPoint onTrail(int(halfway.x), int(std::round(halfway.y)));
    EXPECT_NE(silent.pixel(onTrail), heard.pixel(onTrail));
}

// The popup is part of the map window, not a window of its own: it moves with its station
// and closes when the user pans.
TEST_F(MapWindowFixture, ThePopupFollowsItsStationAndClosesOnAPan)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    openWindow();
    window->Processline("N0CALL>APRS:!4903.50N/07201.75W>", "AGWPE");
    window->Processline("W1AW>APRS:!4905.50N/07159.75W-station text", "AGWPE");
    frmMap* map = openMap();
    MapCanvas* canvas = map->canvas;
    canvas->viewport().setZoom(12);
    canvas->viewport().setCentre(webMercator::toUnit(49.08, -72.0));
    canvas->viewChanged();
    picture(map);
    const int station = window->pipeline().mapStations().find("W1AW");
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->screenPosition(station).toPoint());
    QLabel* popup = map->stationPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->isWindow());
    EXPECT_EQ(popup->parentWidget(), canvas);
    // The popup is a child of the canvas, so pos() and screenPosition() use the same coordinates
    // and their difference can be compared after each move.
    const QPoint offset = popup->pos() - canvas->screenPosition(station).toPoint();

    // Following the tracked station moves the view; the popup moves with its station.
    canvas->viewport().panBy(-30, 20);
    canvas->viewChanged();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->pos() - canvas->screenPosition(station).toPoint(), offset);

    // The station moves: its popup goes along.
    window->Processline("W1AW>APRS:!4904.50N/07159.75W-station text", "AGWPE");
    // Nothing is flushed here: the new position has to arrive with the regular batch, and the
    // popup has to move with it.
    QTRY_VERIFY_WITH_TIMEOUT(popup->pos() - canvas->screenPosition(station).toPoint() == offset,
                             2000);
    EXPECT_TRUE(popup->isVisible());

    // A drag closes it.
    const QPoint from(100, 100);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(60, 0)),
                     canvas->mapToGlobal(QPointF(from + QPoint(60, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(60, 0));
    EXPECT_FALSE(popup->isVisible());
}

// Tiles that failed come back by themselves once the server has them, after the back-off.
TEST_F(MapWindowFixture, AFailedTileIsAskedForAgainAfterItsBackOff)
{
    TileServer server;
    writeSetting(QStringLiteral("tiles"), server.urlTemplate());
    // Built by hand instead of through openWindow(), because the short back-off of 200 ms must be
    // in the options when the window is created.
    frmMainOptions o = mapOptions();
    o.map.tileRetryMs = 200;
    window = std::make_unique<frmMain>(o);
    frmMap* map = openMap();
    map->canvas->viewport().setZoom(3);
    map->canvas->viewport().setCentre(webMercator::toUnit(20, 0));
    map->canvas->viewChanged();
    picture(map);
    QTRY_VERIFY_WITH_TIMEOUT(
        map->tileFetcher()->pendingCount() == 0 && !server.requests().isEmpty(), 5000);
    EXPECT_FALSE(map->canvas->tilesShown());
    // Noted while the server has no answers, so this path is certain to have failed at least once.
    const QByteArray failedPath = server.requests().front().path;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            server.answer(QStringLiteral("/3/%1/%2.png").arg(x).arg(y).toLatin1(),
                          {200, TileServer::png(qRgb(255, 0, 255))});
    // Paints on every poll and then asks whether tiles were shown. The extra parentheses keep the
    // comma operator from splitting the macro's first argument.
    QTRY_VERIFY_WITH_TIMEOUT((picture(map), map->canvas->tilesShown()), 5000);
    int askedForFailed = 0;
    for (const TileServer::Request& request : server.requests())
        askedForFailed += request.path == failedPath;
    // At least two requests, the failed one and a repeat. An exact count would depend on timing,
    // since further repeats may go out before the answers above are set.
    EXPECT_GE(askedForFailed, 2);
    EXPECT_EQ(map->statusHistory().filter(QStringLiteral("Online tiles unavailable")).size(), 1);
}

// "Set home here" in the map's context menu stores the point under the pointer in [map] at
// once, under the keys the other parts read.
TEST_F(MapWindowFixture, SetHomeHereStoresThePointUnderThePointer)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    openWindow();
    frmMap* map = openMap();
    MapCanvas* canvas = map->canvas;
    canvas->viewport().setZoom(10);
    canvas->viewport().setCentre(webMercator::toUnit(46.81, -71.21));
    canvas->viewChanged();
    // Away from the middle, so that storing the centre of the view instead of the pointer's
    // position would fail the comparison.
    const QPoint at(canvas->width() / 2 + 40, canvas->height() / 2 - 30);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, canvas->mapToGlobal(at));
    // Returns while the menu is still on screen, so the menu must open without running an event
    // loop of its own. Otherwise the lines below would wait until it is closed.
    QApplication::sendEvent(canvas, &event);
    auto* menu = map->findChild<QMenu*>(QStringLiteral("mapContextMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->actions().contains(map->setHomeAction));
    map->setHomeAction->trigger();
    menu->close();

    const webMercator::UnitPoint expected =
        canvas->viewport().toUnit({double(at.x()), double(at.y())});
    // Read while the main window is still open, which shows that the home is stored when it is set
    // and not on closing.
    QSettings stored(mapOptions().settingsFile, QSettings::IniFormat);
    EXPECT_NEAR(stored.value(QStringLiteral("map/homeLatitude")).toDouble(),
                webMercator::latitudeOf(expected.y), 1e-9);
    EXPECT_NEAR(stored.value(QStringLiteral("map/homeLongitude")).toDouble(),
                webMercator::longitudeOf(expected.x), 1e-9);
    EXPECT_TRUE(map->settings().hasHome);
}

// The list beside the map: a click on a row centres the map on that station and marks it; the
// search box filters by callsign with wildcards; with a home set, distances show.
TEST_F(MapWindowFixture, ClickingAListRowCentresTheMapOnThatStation)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    writeSetting(QStringLiteral("homeLatitude"), QStringLiteral("49.0"));
    writeSetting(QStringLiteral("homeLongitude"), QStringLiteral("-72.0"));
    openWindow();
    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234", "AGWPE");
    window->Processline("VE2ABC>APRS:=4630.00N/07200.00W-<i>QTH</i> & home", "AGWPE");
    window->Processline("VK2ABC>APRS:=3352.00S/15112.00E>", "AGWPE");
    frmMap* map = openMap();
    StationListPane* pane = map->stationList();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    QTableView* list = pane->view();
    StationListModel* model = pane->model();
    ASSERT_EQ(model->rowCount(), 3);

    const int vk2 = window->pipeline().mapStations().find("VK2ABC");
    const int row = model->rowOf(vk2);
    ASSERT_GE(row, 0);
    // Distance from home: VE2ABC lies 2.5 degrees of latitude south, about 278 km.
    const int ve2 = model->rowOf(window->pipeline().mapStations().find("VE2ABC"));
    EXPECT_EQ(model->index(ve2, StationListModel::Distance).data().toString(),
              QStringLiteral("278"));
    // Home and VE2ABC both lie on 72 degrees west, so the bearing is due south.
    EXPECT_EQ(model->index(ve2, StationListModel::Bearing).data().toString(),
              QStringLiteral("180\u00b0"));
    EXPECT_EQ(model->index(ve2, StationListModel::Kind).data().toString(), QStringLiteral("fixed"));
    // Its comment is the callsign's tooltip, escaped so that the tags show as text.
    EXPECT_EQ(model->index(ve2, StationListModel::Callsign).data(Qt::ToolTipRole).toString(),
              QStringLiteral("<qt>&lt;i&gt;QTH&lt;/i&gt; &amp; home</qt>"));
    // VK2ABC sent no comment, so the tooltip is an invalid QVariant and not an empty text.
    EXPECT_FALSE(model->index(row, StationListModel::Callsign).data(Qt::ToolTipRole).isValid());

    const QRect cell = list->visualRect(model->index(row, StationListModel::Callsign));
    // A table view takes its mouse events on its viewport, and visualRect() gives the cell in the
    // viewport's coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    const QPointF centre(map->canvas->width() / 2.0, map->canvas->height() / 2.0);
    const QPointF at = map->canvas->screenPosition(vk2);
    EXPECT_NEAR(at.x(), centre.x(), 1);
    EXPECT_NEAR(at.y(), centre.y(), 1);

    auto* search = pane->findChild<QLineEdit*>(QStringLiteral("mapListSearch"));
    ASSERT_NE(search, nullptr);
    // The match ignores case, ? stands for one character and * for any run. VE2ABC fits, VK2ABC
    // has another second letter, and N0CALL fits neither "e" nor "2".
    search->setText(QStringLiteral("?e2*"));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->stationAt(0), window->pipeline().mapStations().find("VE2ABC"));
    // Without wildcards the text may stand anywhere in the callsign, so this finds both VE2ABC and
    // VK2ABC.
    search->setText(QStringLiteral("abc"));
    EXPECT_EQ(model->rowCount(), 2);
}

namespace {

// A seek that takes a station away gives the stations after it other places in the map model:
// the popup, the followed station and the list's current row stay with their stations, found
// by name; a station the seek takes away closes its popup and ends its follow.
TEST_F(MapWindowFixture, ThePopupTheFollowAndTheListsRowStayWithTheirStationAcrossASeek)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    writeSetting(QStringLiteral("list"), QStringLiteral("1"));
    openWindow();
    // Kept as strings because the same packets are played again in the seeks below.
    const std::string k1abc = "K1ABC>APRS:!4904.50N/07202.75W-";
    const std::string n0call = "N0CALL>APRS:!4903.50N/07201.75W>";
    const std::string w1aw = "W1AW>APRS:!4905.50N/07159.75W-station text";
    window->Processline(k1abc, "AGWPE");
    window->Processline(n0call, "AGWPE");
    window->Processline(w1aw, "AGWPE");
    frmMap* map = openMapAtTheStations();
    MapCanvas* canvas = map->canvas;
    PacketPipeline& pipeline = window->pipeline();
    // The reference is used across the rebuilds, so a seek has to refill this same object rather
    // than replace it.
    const MapStations& stations = pipeline.mapStations();
    const auto screen = [&](const char* name) { return onScreen(map, name); };

    QTest::mouseClick(canvas, Qt::LeftButton, {}, screen("W1AW"));
    QLabel* popup = map->stationPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    const QPoint offset = popup->pos() - screen("W1AW");
    StationTableModel& model = window->stationModel();
    ASSERT_TRUE(model.setData(
        model.index(pipeline.table().FindStationRow("N0CALL") - 1, StationColumn::Track - 1),
        Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(canvas->followed(), stations.find("N0CALL"));
    StationListPane* list = map->stationList();
    ASSERT_TRUE(list->isVisible());
    list->view()->selectRow(list->model()->rowOf(stations.find("W1AW")));
    // Names the station on the list's current row, or gives an empty string when there is none.
    // Comparing names shows whether the row stayed with its station even though the numbers shift.
    const auto listed = [&] {
        const int station = list->model()->stationAt(list->view()->currentIndex().row());
        return station < 0 ? std::string() : stations.station(station).name;
    };
    ASSERT_EQ(listed(), "W1AW");

    // K1ABC not yet heard at the new position: the two others move up in the map model.
    const int w1awBefore = stations.find("W1AW");
    // K1ABC was station 0, so without it N0CALL moves from 1 to 0 and W1AW from 2 to 1. Anything
    // that kept the old number would now point at the wrong station or past the end.
    rebuildAtSeek(pipeline, {{n0call, ""}, {w1aw, ""}}, GridSort{});
    canvas->flushChanges();
    // Makes sure that the number really changed; if it had not, the checks below would pass
    // without showing anything.
    ASSERT_NE(stations.find("W1AW"), w1awBefore);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->pos() - screen("W1AW"), offset);
    EXPECT_EQ(canvas->followed(), stations.find("N0CALL"));
    EXPECT_EQ(listed(), "W1AW");
    EXPECT_EQ(listedNames(map), (std::vector<std::string>{"N0CALL", "W1AW"}));

    // W1AW not yet heard: its popup closes and no other station takes its list row.
    rebuildAtSeek(pipeline, {{n0call, ""}}, GridSort{});
    canvas->flushChanges();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(canvas->followed(), stations.find("N0CALL"));
    EXPECT_EQ(listed(), "");
    EXPECT_EQ(listedNames(map), std::vector<std::string>{"N0CALL"});

    // N0CALL gone: the follow ends, and W1AW, back, is not followed in its place.
    rebuildAtSeek(pipeline, {{w1aw, ""}}, GridSort{});
    canvas->flushChanges();
    EXPECT_EQ(canvas->followed(), -1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(listedNames(map), std::vector<std::string>{"W1AW"});
}

// While shown, the list takes the stations heard and those that leave as the map repaints;
// hidden, it gathers them and reads everything anew once shown again.
TEST_F(MapWindowFixture, TheListFollowsTheStationsHeardAndRemovedWhileTheMapIsOpen)
{
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    writeSetting(QStringLiteral("list"), QStringLiteral("1"));
    openWindow();
    window->Processline("K1ABC>APRS:!4904.50N/07202.75W-", "AGWPE");
    frmMap* map = openMapAtTheStations();
    ASSERT_TRUE(map->stationList()->isVisible());
    ASSERT_EQ(listedNames(map), std::vector<std::string>{"K1ABC"});

    window->Processline("N0CALL>APRS:!4903.50N/07201.75W>", "AGWPE");
    window->Processline("W1AW>APRS:!4905.50N/07159.75W-", "AGWPE");
    // Flushed by hand so that the list can be checked at once, without waiting for the next batch.
    map->canvas->flushChanges();
    EXPECT_EQ(listedNames(map), (std::vector<std::string>{"K1ABC", "N0CALL", "W1AW"}));

    ASSERT_TRUE(window->pipeline().removeStation("N0CALL"));
    map->canvas->flushChanges();
    EXPECT_EQ(listedNames(map), (std::vector<std::string>{"K1ABC", "W1AW"}));

    map->listAction->trigger();
    ASSERT_FALSE(map->stationList()->isVisible());
    // One station arrives and one leaves while the list is hidden, and the flush also happens
    // before it is shown again. The list cannot count on the next repaint for these changes.
    window->Processline("VE2ABC>APRS:=4630.00N/07200.00W-", "AGWPE");
    ASSERT_TRUE(window->pipeline().removeStation("K1ABC"));
    map->canvas->flushChanges();
    map->listAction->trigger();
    ASSERT_TRUE(map->stationList()->isVisible());
    EXPECT_EQ(listedNames(map), (std::vector<std::string>{"VE2ABC", "W1AW"}));
}

}  // namespace

namespace {

// A station that leaves (an object killed by its sender, a station expired or ignored) closes
// its popup and ends the follow; the stations that stay keep theirs.
TEST_F(MapWindowFixture, AStationThatLeavesClosesItsPopupAndEndsItsFollow)
{
    const struct {
        const char* name;
        std::function<void(frmMain&)> leave;
    } cases[] = {
        {"killed",
         [](frmMain& w) {
             // An APRS object report has a name padded to nine characters, then * for a live
             // object or _ for a killed one. This is the report sent below with that one character
             // changed.
             w.Processline("N0CALL>APRS:;LEADER   _092345z4903.50N/07201.75W>", "AGWPE");
         }},
        {"removed", [](frmMain& w) { ASSERT_TRUE(w.pipeline().removeStation("LEADER")); }},
    };
    writeSetting(QStringLiteral("online"), QStringLiteral("0"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWindow();
        window->Processline("K1ABC>APRS:!4904.50N/07202.75W-", "AGWPE");
        window->Processline("N0CALL>APRS:;LEADER   *092345z4903.50N/07201.75W>", "AGWPE");
        window->Processline("W1AW>APRS:!4905.50N/07159.75W-", "AGWPE");
        frmMap* map = openMapAtTheStations();
        MapCanvas* canvas = map->canvas;
        PacketPipeline& pipeline = window->pipeline();
        const MapStations& stations = pipeline.mapStations();
        StationTableModel& model = window->stationModel();
        ASSERT_TRUE(model.setData(
            model.index(pipeline.table().FindStationRow("LEADER") - 1, StationColumn::Track - 1),
            Qt::Checked, Qt::CheckStateRole));
        // The object is listed under its own name and not its sender's: LEADER is station 1,
        // between K1ABC at 0 and W1AW at 2.
        ASSERT_EQ(stations.find("LEADER"), 1);
        ASSERT_EQ(canvas->followed(), 1);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, onScreen(map, "LEADER"));
        QLabel* popup = map->stationPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isVisible());

        c.leave(*window);
        canvas->flushChanges();

        EXPECT_EQ(stations.find("LEADER"), -1);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(canvas->followed(), -1);
        // The stations after it moved up in the map model and the grid; none took its popup,
        // its follow or its selection.
        ASSERT_EQ(stations.find("W1AW"), 1);
        EXPECT_EQ(canvas->selected(), -1);
        // Ends this case's window before the next is built, so that no two windows overlap in
        // openWindow(). The pointers and references taken above end with it.
        window.reset();
    }
}

}  // namespace
