/*
 * Builds the map window around a canvas, a stations list and a tile fetcher, and keeps their state
 * in step with the stored settings. The constructor reads the settings once into mapSettings_ and
 * hands them to the widgets; saveSettings gathers the widgets' state back into it and writes it
 * out. The first show settles the view, since the canvas size matters there. Station changes reach
 * the list through a backlog that is emptied as the canvas reports changes, or by a full refresh.
 * Whatever outlasts a single call, such as the popup or the context menu, remembers its station by
 * id or name, because indices can change.
 */
#include "app/map/frmMap.h"

#include "app/map/MapCanvas.h"
#include "app/map/StationListPane.h"
#include "base/SettingsStore.h"
#include "intake/StationTable.h"
#include "map/BaseMap.h"
#include "map/MapStations.h"
#include "map/SymbolSet.h"
#include "platform/StationTableModel.h"
#include "platform/TileFetcher.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Debian's packages of the map data; on Windows the copy the package puts beside the program.
std::string mapDataPath(const char* debianPath, const char* besideTheProgram)
{
#ifdef Q_OS_WIN
    (void)debianPath;
    // Taken from the program's own folder, so the working directory it was started from doesn't
    // matter.
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QString::fromUtf8(besideTheProgram))
        .toStdString();
#else
    (void)besideTheProgram;
    return debianPath;
#endif
}

std::unique_ptr<SymbolSet> loadSymbols(const std::string& file)
{
    // "-" skips reading altogether, while an empty name picks the default file below.
    if (file == "-")
        return nullptr;
    auto set = SymbolSet::readFile(
        file.empty() ? mapDataPath(SymbolSet::debianFile, "data/symbols/symbols.dat") : file);
    // A file that can't be read ends in the same null as "-", so the window still opens, with
    // generic symbols.
    return set ? std::make_unique<SymbolSet>(std::move(*set)) : nullptr;
}

QString tileCacheFolder(const QString& chosen)
{
    if (!chosen.isEmpty())
        return chosen;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("Vistrel/tiles"));
}

// The description as the popup shows it: plain lines, the blank ones left out, then what
// the station said.
QString popupText(const StationTable& table, int row, const std::string& comment)
{
    QStringList lines{StationTableModel::cellText(table.cell(row, StationColumn::Name))};
    const QString description =
        StationTableModel::cellText(table.cell(row, StationColumn::Description));
    // Splits on runs of line ends, so "a\r\n\r\nb" gives two lines. Trimming only decides whether
    // a line counts as blank; a line that is kept retains its spaces.
    for (const QString& line : description.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!line.trimmed().isEmpty())
            lines << line;
    if (!comment.empty())
        lines << StationTableModel::cellText(comment);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Members are initialised in the order the class declares them, so the canvas is made before
// symbols_ is loaded; it gets the symbols from setSymbolSet in the body.
frmMap::frmMap(const StationTable& table, MapStations& stations, const Clock& clock,
               SettingsStore& settings, const MapWindowOptions& options, QWidget* parent)
    : QWidget(parent, Qt::Window),
      canvas(new MapCanvas(stations, clock,
                           std::make_shared<const BaseMap>(BaseMap::load(
                               options.baseMapFolder.empty()
                                   ? mapDataPath(BaseMap::debianFolder, "data/naturalearth")
                                   : options.baseMapFolder)),
                           nullptr, this)),
      statusLine(new QLabel(this)),
      fitAllAction(new QAction(QStringLiteral("&Fit all stations"), this)),
      onlineTilesAction(new QAction(QStringLiteral("&Online tiles"), this)),
      trailsAction(new QAction(QStringLiteral("&Trails"), this)),
      listAction(new QAction(QStringLiteral("&Stations list"), this)),
      setHomeAction(new QAction(QStringLiteral("Set &home here"), this)),
      table_(table),
      stations_(stations),
      settings_(settings),
      mapSettings_(MapSettings::read(
          [&](const std::string& key, const std::string& fallback) {
              return settings.read(MapSettings::section, key, fallback);
          },
          [&](const std::string& key, const std::string& stored, const std::string& used) {
              settings.reportUnusable(MapSettings::section, key, stored, used);
          })),
      symbols_(loadSymbols(options.symbolFile))
{
    setObjectName(QStringLiteral("frmMap"));
    setWindowTitle(QStringLiteral("Station Map - Vistrel"));
    canvas->setSymbolSet(symbols_.get());
    canvas->setBatchInterval(options.batchMs);
    canvas->setAgeInterval(options.ageMs);
    // Minutes become fractions of a day: 180 minutes give 0.125.
    stations_.setFadeAfter(mapSettings_.fadeMinutes / 1440.0);
    stations_.setTrailBounds(mapSettings_.trailMinutes / 1440.0,
                             std::size_t(mapSettings_.trailPoints));

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("mapToolBar"));
    fitAllAction->setObjectName(QStringLiteral("mapFitAll"));
    fitAllAction->setShortcut(Qt::Key_Home);
    onlineTilesAction->setObjectName(QStringLiteral("mapOnlineTiles"));
    onlineTilesAction->setCheckable(true);
    trailsAction->setObjectName(QStringLiteral("mapTrails"));
    trailsAction->setCheckable(true);
    toolBar_->addAction(fitAllAction);
    toolBar_->addAction(onlineTilesAction);
    toolBar_->addAction(trailsAction);
    statusLine->setObjectName(QStringLiteral("mapStatus"));
    statusLine->setTextFormat(Qt::PlainText);
    statusLine->setContentsMargins(6, 2, 6, 2);

    // The list borrows its symbol pictures from the canvas, so both show a station alike.
    list_ = new StationListPane(stations_, clock, [this](const StationSymbol& symbol) {
        return canvas->symbolPicture(symbol);
    });
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("mapSplitter"));
    splitter_->addWidget(list_);
    splitter_->addWidget(canvas);
    // Extra width goes to the canvas, and the list keeps its own when the window grows.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    listAction->setObjectName(QStringLiteral("mapListShown"));
    listAction->setCheckable(true);
    toolBar_->addAction(listAction);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(splitter_, 1);
    layout->addWidget(statusLine);

    TileFetcher::Options tileOptions;
    tileOptions.urlTemplate = QString::fromStdString(mapSettings_.tiles);
    tileOptions.cacheFolder = tileCacheFolder(options.tileCacheFolder);
    // Widened before multiplying: 2048 megabytes are 2147483648 bytes, one more than a 32-bit int
    // holds.
    tileOptions.cacheBytes = qint64(mapSettings_.cacheMegabytes) * 1024 * 1024;
    tileOptions.userAgent = QByteArrayLiteral("Vistrel/" VISTREL_VERSION " (APRS station map)");
    tileOptions.retryMs = options.tileRetryMs;
    tiles_ = new TileFetcher(tileOptions, this);
    tiles_->setOnline(mapSettings_.onlineTiles);
    connect(tiles_, &TileFetcher::tilesUnavailable, this, [this](const QString& reason) {
        showStatus(
            QStringLiteral("Online tiles unavailable (%1): showing the offline map").arg(reason));
    });
    canvas->setTileFetcher(tiles_);

    // The switches are set before their signals are connected, so these calls trigger no handler.
    // That is why the fetcher and the canvas are given the same values directly.
    onlineTilesAction->setChecked(mapSettings_.onlineTiles);
    trailsAction->setChecked(mapSettings_.trails);
    canvas->setTrailsShown(mapSettings_.trails);
    connect(fitAllAction, &QAction::triggered, canvas, &MapCanvas::fitAllStations);
    connect(onlineTilesAction, &QAction::toggled, this, &frmMap::setOnlineTiles);
    connect(trailsAction, &QAction::toggled, canvas, &MapCanvas::setTrailsShown);
    connect(canvas, &MapCanvas::stationClicked, this, &frmMap::stationClicked);
    setHomeAction->setObjectName(QStringLiteral("mapSetHome"));
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("mapContextMenu"));
    // Shown only over a station, which it names.
    auto* ignoreAction = new QAction(QStringLiteral("&Ignore this station"), contextMenu_);
    ignoreAction->setObjectName(QStringLiteral("mnuIgnoreStation"));
    contextMenu_->addAction(ignoreAction);
    contextMenu_->addAction(setHomeAction);
    contextMenu_->addAction(fitAllAction);
    canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(canvas, &QWidget::customContextMenuRequested, this,
            [this, ignoreAction](const QPoint& at) {
                // The point and the station are kept now because the menu's actions run later,
                // when the pointer has moved away. The station is kept as a name, which stays
                // right if the map is rebuilt while the menu is open.
                contextAt_ = at;
                const int station = canvas->stationAt(at);
                contextStation_ = station < 0 ? std::string() : stations_.station(station).name;
                ignoreAction->setVisible(station >= 0);
                hidePopup();
                contextMenu_->popup(canvas->mapToGlobal(at));
            });
    connect(ignoreAction, &QAction::triggered, this, [this] {
        if (!contextStation_.empty())
            emit ignoreStationRequested(contextStation_);
    });
    connect(setHomeAction, &QAction::triggered, this, [this] { setHomeAt(contextAt_); });
    connect(canvas, &MapCanvas::viewMoved, this, &frmMap::placePopup);
    connect(canvas, &MapCanvas::stationsChanged, this, &frmMap::placePopup);
    connect(canvas, &MapCanvas::userActed, this, &frmMap::hidePopup);

    // Never larger than the screen, whatever size was stored.
    const QSize largest = options.largest.isEmpty() ? screen()->availableSize() : options.largest;
    resize(QSize(mapSettings_.width, mapSettings_.height).boundedTo(largest));
    list_->setVisible(mapSettings_.listShown);
    listAction->setChecked(mapSettings_.listShown);
    // The map asks for at least 200 pixels: a window 900 wide with a list of 300 gives 300 and
    // 600, while one 400 wide gives 300 and 200, which the splitter scales to fit.
    splitter_->setSizes({mapSettings_.listWidth, std::max(200, width() - mapSettings_.listWidth)});
    // Connected after setChecked, so the stored state causes no refresh here. A hidden list takes
    // no changes and has to be read as a whole when it appears.
    connect(listAction, &QAction::toggled, this, [this](bool shown) {
        list_->setVisible(shown);
        if (shown)
            refreshList();
    });
    connect(canvas, &MapCanvas::stationsChanged, this, [this] {
        // While the list is hidden the backlog is left to gather; refreshList empties it later.
        if (list_->isVisible())
            list_->applyChanges(listBacklog_.take());
    });
    connect(list_, &StationListPane::stationChosen, this,
            [this](int station) { showStation(stations_.station(station).name); });
    connect(list_, &StationListPane::stationFollowed, this, [this](int station) {
        showStation(stations_.station(station).name);
        // Following comes on top of selecting and centring, which a single click does too.
        canvas->setFollowed(station);
    });
    homeChanged();
    // Only the zoom and centre are restored here; the viewport gets its size at the first show,
    // which may also replace this view.
    if (mapSettings_.hasView) {
        canvas->viewport().setZoom(mapSettings_.zoom);
        canvas->viewport().setCentre(
            webMercator::toUnit(mapSettings_.centreLatitude, mapSettings_.centreLongitude));
    }
    const std::string& problem = canvas->baseMapProblem();
    showStatus(problem.empty() ? QStringLiteral("Offline map: Natural Earth")
                               : QString::fromStdString(problem));
}

// Defined here, where SymbolSet is a complete type, as the unique_ptr to it needs for deletion;
// the header only declares the class.
frmMap::~frmMap() = default;

void frmMap::showStatus(const QString& text)
{
    statusLine->setText(text);
    statusHistory_ << text;
}

void frmMap::setOnlineTiles(bool online)
{
    // The fetcher is switched before the canvas is told, so the canvas already meets the new
    // state.
    mapSettings_.onlineTiles = online;
    tiles_->setOnline(online);
    canvas->viewChanged();
}

void frmMap::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shownBefore_) {
        shownBefore_ = true;
        // The viewport takes the canvas size first, since both the test for stations in view and
        // the fitting depend on it. With no stations known yet, a stored view is kept.
        canvas->viewport().setSize(canvas->width(), canvas->height());
        // A stored view that shows none of the known stations would hide them all.
        if (!mapSettings_.hasView || (stations_.count() > 0 && !canvas->anyStationInView()))
            canvas->fitAllStations();
        else
            canvas->fitWhileViewHoldsNoStation();
        refreshFollowed();
        // The first picture comes without waiting for the offline map, which is drawn next.
        canvas->drawBaseAfterNextPaint();
    }
    // This part runs on every show, not just the first, to catch up with what changed while the
    // window was hidden.
    canvas->flushChanges();
    canvas->update();
    if (list_->isVisible())
        refreshList();
}

void frmMap::refreshList()
{
    // Read as a whole: what changed until now is in it.
    listBacklog_.take();
    list_->refresh();
}

void frmMap::refreshFollowed()
{
    // Table rows count from 1. The first tracked station that is also on the map wins: with rows 2
    // and 5 tracked and row 2 not on the map, row 5 is followed. If none qualifies, -1 is passed
    // on and nothing is followed.
    int followed = -1;
    for (int row = 1; row <= table_.rowCount() && followed < 0; ++row)
        if (table_.record(row).track)
            followed = stations_.indexOf(table_.record(row).id);
    canvas->setFollowed(followed);
}

bool frmMap::showStation(const std::string& name)
{
    const int station = stations_.find(name);
    // An unknown name leaves the selection and the view as they were.
    if (station < 0)
        return false;
    canvas->setSelected(station);
    canvas->centreOn(station);
    return true;
}

void frmMap::stationClicked(int station)
{
    const std::string& name = stations_.station(station).name;
    canvas->setSelected(station);
    // The map's index and the table's row are unrelated numbers, so the id links them. Without a
    // row there is no popup text, but the click is still announced below.
    const int row = table_.rowOfId(stations_.station(station).id);
    if (row > 0) {
        if (!popup_) {
            popup_ = new QLabel(canvas);
            popup_->setObjectName(QStringLiteral("mapStationPopup"));
            popup_->setTextFormat(Qt::PlainText);
            popup_->setMargin(6);
            popup_->setStyleSheet(QStringLiteral("background: #fffff0; border: 1px solid #888;"));
        }
        popup_->setText(popupText(table_, row, stations_.station(station).comment));
        // Sized before it is placed, because placePopup uses the popup's width and height to keep
        // it inside the canvas.
        popup_->adjustSize();
        popupStation_ = stations_.station(station).id;
        placePopup();
    }
    emit stationChosen(name);
}

void frmMap::placePopup()
{
    // Called on every view move and station change, so mostly there may be nothing to place; id 0
    // marks that no popup is wanted.
    if (!popup_ || popupStation_ == 0)
        return;
    // A station that went away takes its popup with it.
    const int station = stations_.indexOf(popupStation_);
    if (station < 0) {
        hidePopup();
        return;
    }
    const QPoint at = canvas->screenPosition(station).toPoint();
    // Hiding also clears the id, so moving the view back doesn't bring the popup up again; that
    // takes another click.
    if (!canvas->rect().contains(at)) {
        hidePopup();
        return;
    }
    // Beside the symbol, and inside the canvas where there is room.
    QPoint corner = at + QPoint(14, 14);
    // On a canvas 800 wide, a popup 200 wide beside a symbol at x 700 would start at 714 and is
    // pulled back to 600. For a popup wider than the canvas the outer max gives 0, so its
    // beginning stays readable.
    corner.setX(std::max(0, std::min(corner.x(), canvas->width() - popup_->width())));
    corner.setY(std::max(0, std::min(corner.y(), canvas->height() - popup_->height())));
    popup_->move(corner);
    popup_->show();
    popup_->raise();
}

void frmMap::hidePopup()
{
    // Cleared even before a popup exists, so that placePopup can't show it again on the next
    // change.
    popupStation_ = 0;
    if (popup_)
        popup_->hide();
}

void frmMap::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Losing activation or being minimised hides the popup; becoming active again doesn't restore
    // it.
    if ((event->type() == QEvent::ActivationChange && !isActiveWindow()) ||
        (event->type() == QEvent::WindowStateChange && isMinimized()))
        hidePopup();
}

void frmMap::setHomeAt(QPoint canvasPoint)
{
    const webMercator::UnitPoint at =
        canvas->viewport().toUnit({double(canvasPoint.x()), double(canvasPoint.y())});
    mapSettings_.hasHome = true;
    // In unit coordinates y carries the latitude and x the longitude.
    mapSettings_.homeLatitude = webMercator::latitudeOf(at.y);
    mapSettings_.homeLongitude = webMercator::longitudeOf(at.x);
    // Stored at once: the other parts that measure from home read it from [map].
    saveSettings(isVisible());
    // The list holds its own copy of the home point and is told after the new one is stored.
    homeChanged();
}

void frmMap::homeChanged()
{
    if (mapSettings_.hasHome)
        list_->setHome(std::pair{mapSettings_.homeLatitude, mapSettings_.homeLongitude});
    else
        list_->setHome(std::nullopt);
}

// Takes the switches from the actions and the view from the viewport, then writes the whole
// section, so setting a home point stores the current view as well.
void frmMap::saveSettings(bool open)
{
    const MapViewport& view = canvas->viewport();
    mapSettings_.width = width();
    mapSettings_.height = height();
    mapSettings_.hasView = true;
    mapSettings_.centreLatitude = webMercator::latitudeOf(view.centre().y);
    mapSettings_.centreLongitude = webMercator::longitudeOf(view.centre().x);
    mapSettings_.zoom = view.zoom();
    mapSettings_.open = open;
    mapSettings_.onlineTiles = onlineTilesAction->isChecked();
    mapSettings_.trails = trailsAction->isChecked();
    mapSettings_.listShown = listAction->isChecked();
    // A hidden list has no useful width, so the last one seen is kept for when it is shown again.
    if (list_->isVisible())
        mapSettings_.listWidth = list_->width();
    mapSettings_.write([this](const std::string& key, const std::string& value) {
        settings_.write(MapSettings::section, key, value);
    });
}

void frmMap::closeForExit()
{
    // Order matters: visibility is read while the window may still be open, and the flag must be
    // set before close(), or closeEvent would store the window as closed.
    saveSettings(isVisible());
    closingForExit_ = true;
    close();
}

void frmMap::closeEvent(QCloseEvent* event)
{
    hidePopup();
    // An ordinary close records the window as not open; on exit closeForExit has already stored
    // the right state.
    if (!closingForExit_)
        saveSettings(false);
    QWidget::closeEvent(event);
}
