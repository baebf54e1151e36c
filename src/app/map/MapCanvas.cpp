#include "app/map/MapCanvas.h"

#include "app/map/BaseMapPainter.h"
#include "app/map/OverlayPainter.h"
#include "app/map/StationPainters.h"
#include "base/Clock.h"
#include "base/NumberText.h"
#include "map/BaseMap.h"
#include "map/MapDamage.h"
#include "map/MapStations.h"
#include "platform/StationTableModel.h"
#include "platform/TileFetcher.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

constexpr double symbolHalf = SymbolAtlas::cellSize / 2.0;
static_assert(symbolHalf == MapLayoutOptions::symbolHalf);
// Few enough changed stations are repainted where they were and are; more repaint it all.
constexpr std::size_t partialRepaintLimit = 64;
// Callsigns and object names are short; a longer name is cut for its label.
constexpr int labelCharacters = 24;
// Label texts of stations gone that may wait before they are dropped.
constexpr std::size_t labelTextSlack = 1024;
constexpr double followMargin = 40;
constexpr double fitMargin = 40;
constexpr int clickSlop = 4;

// Moves the picture's pixels by (dx, dy); what moves in from outside keeps its old pixels
// until drawn.
void scrollImage(QImage& image, int dx, int dy)
{
    const int width = image.width();
    const int height = image.height();
    const int depth = image.depth() / 8;
    const std::size_t bytes = std::size_t(width - std::abs(dx)) * std::size_t(depth);
    const int fromX = dx > 0 ? 0 : -dx;
    const int toX = dx > 0 ? dx : 0;
    uchar* bits = image.bits();
    const qsizetype line = image.bytesPerLine();
    // Source and target overlap within a row when dy is 0, which memmove allows and memcpy would
    // not.
    const auto moveRow = [&](int y) {
        std::memmove(bits + y * line + toX * depth, bits + (y - dy) * line + fromX * depth, bytes);
    };
    // The order keeps a row from being overwritten before it is read. Moving down by 5 in 600 rows
    // starts with row 599, read from 594; going from the top would copy the first rows over and
    // over.
    if (dy > 0)
        for (int y = height - 1; y >= dy; --y)
            moveRow(y);
    else
        for (int y = 0; y < height + dy; ++y)
            moveRow(y);
}

// Compares exactly, so the smallest change of centre makes a cached picture or layout stale.
bool sameView(const MapViewport& a, const MapViewport& b)
{
    return a.zoom() == b.zoom() && a.centre().x == b.centre().x && a.centre().y == b.centre().y &&
           a.width() == b.width() && a.height() == b.height();
}

}  // namespace

MapCanvas::MapCanvas(MapStations& stations, const Clock& clock,
                     std::shared_ptr<const BaseMap> baseMap, const SymbolSet* symbols,
                     QWidget* parent)
    : QWidget(parent),
      stations_(stations),
      clock_(clock),
      baseMap_(std::move(baseMap)),
      atlas_(symbols)
{
    setObjectName(QStringLiteral("mapCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // Qt does not clear the background for this widget, so paintMap has to cover every pixel,
    // either with the base picture or with a plain fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    labelFont_ = font();
    labelFont_.setPixelSize(11);
    labelMetrics_ = QFontMetricsF(labelFont_);
    batch_.setSingleShot(true);
    batch_.setInterval(defaultBatchMs);
    connect(&batch_, &QTimer::timeout, this, &MapCanvas::flushChanges);
    // The timer is only set up here; showEvent starts it and hideEvent stops it.
    age_.setInterval(defaultAgeMs);
    connect(&age_, &QTimer::timeout, this, [this] { stations_.age(clock_.nowUtc()); });
    stations_.changed = [this] { scheduleBatch(); };
    view_.setSize(width(), height());
}

MapCanvas::~MapCanvas()
{
    // The callback holds this canvas, while the stations are only referenced and may live on; left
    // in place it would call into a destroyed object.
    stations_.changed = nullptr;
}

// Null is accepted and leaves the offline map alone. The base picture is marked stale so that the
// next full drawing includes tiles and tells the fetcher which ones are in view.
void MapCanvas::setTileFetcher(TileFetcher* fetcher)
{
    tiles_ = fetcher;
    if (tiles_)
        connect(tiles_, &TileFetcher::tileArrived, this, &MapCanvas::tileArrived);
    viewChanged();
}

QPixmap MapCanvas::symbolPicture(const StationSymbol& symbol)
{
    // One picture per symbol, handed out again and again: a fresh copy at every call would
    // be a new picture to every cache of scaled pictures behind it (the list's icons), which
    // then fill with copies of the same few symbols.
    const quint32 key = quint32(quint8(symbol.table)) << 16 | quint32(quint8(symbol.code)) << 8 |
                        quint32(quint8(symbol.overlay));
    if (const auto found = symbolPictures_.constFind(key); found != symbolPictures_.constEnd())
        return *found;
    if (symbolPictures_.size() >= symbolPictureLimit)
        symbolPictures_.clear();
    const QPixmap picture = atlas_.pixmap().copy(atlas_.cell(symbol));
    symbolPictures_.insert(key, picture);
    return picture;
}

void MapCanvas::setSymbolSet(const SymbolSet* symbols)
{
    atlas_ = SymbolAtlas(symbols);
    symbolPictures_.clear();
    repaintAll();
}

const std::string& MapCanvas::baseMapProblem() const
{
    // Static, so that the returned reference stays valid when there is no base map.
    static const std::string none;
    return baseMap_ ? baseMap_->problem() : none;
}

void MapCanvas::setTrailsShown(bool shown)
{
    trailsShown_ = shown;
    repaintAll();
}

bool MapCanvas::layoutCurrent() const
{
    // The flag covers causes other than the view, such as changed stations or a new selection; the
    // comparison catches any move of the view, even one made without clearing the flag.
    return layoutValid_ && sameView(layoutView_, view_);
}

bool MapCanvas::baseCurrent() const
{
    return baseValid_ && sameView(baseView_, view_);
}

void MapCanvas::viewChanged()
{
    // Only the base is marked here, since repaintAll marks the layout. Callers change the view
    // first, so that listeners to viewMoved see the new one.
    baseValid_ = false;
    repaintAll();
    emit viewMoved();
}

void MapCanvas::scheduleBatch()
{
    // A running timer is not restarted, so a steady stream of changes cannot put off the flush: it
    // comes one interval after the first change.
    if (!batch_.isActive())
        batch_.start();
}

void MapCanvas::flushChanges()
{
    batch_.stop();
    const MapStations::Changes changes = stations_.takeChanges();
    if (!changes.any())
        return;
    const int followed = this->followed();
    if (followed < 0)
        followedId_ = 0;
    if (selected() < 0)
        selectedId_ = 0;
    emit stationsChanged();
    if (followsFit_ || (fitWhileEmpty_ && !anyStationInView())) {
        keepFitted();
        if (followed >= 0)
            view_.keepInView(stations_.station(followed).point, followMargin);
        return;
    }
    bool followedMoved = changes.many;
    for (const MapStations::Change& change : changes.stations)
        followedMoved = followedMoved || change.station == followed;
    if (followed >= 0 && followedMoved &&
        view_.keepInView(stations_.station(followed).point, followMargin)) {
        viewChanged();
        return;
    }
    if (!isVisible() || changes.many || changes.stations.size() > partialRepaintLimit ||
        !layoutCurrent()) {
        repaintAll();
        return;
    }
    // The layout is found again, and what it draws differently is repainted: the changed
    // stations where they were and are, and every label, symbol or trail that one of them
    // pushed out, let in or moved.
    std::swap(layout_, previousLayout_);
    layOutStations();
    std::vector<int> changed;
    changed.reserve(changes.stations.size());
    for (const MapStations::Change& change : changes.stations)
        changed.push_back(change.station);
    repaintArea(regionOf(layoutDifference(previousLayout_, layout_, changed)));
}

QRegion MapCanvas::regionOf(const std::vector<ScreenRect>& boxes)
{
    QRegion region;
    for (const ScreenRect& box : boxes)
        region += QRect(int(box.left), int(box.top), int(box.right - box.left),
                        int(box.bottom - box.top));
    return region;
}

// Marks the layout stale but not the base picture, so a change of stations or selection does not
// cost a new drawing of the map.
void MapCanvas::repaintAll()
{
    layoutValid_ = false;
    repainted_ = QRegion(rect());
    update();
}

void MapCanvas::repaintArea(const QRegion& area)
{
    if (area.isEmpty())
        return;
    // Areas add up over several calls until paintMap clears them, just as Qt merges the updates it
    // has pending.
    repainted_ += area;
    // A region of many pieces costs more to clip to than the few symbols it saves.
    if (repainted_.rectCount() > 200) {
        repainted_ = QRegion(rect());
        update();
        return;
    }
    update(area);
}

void MapCanvas::fitAllStations()
{
    const MapViewport before = view_;
    if (const auto bounds = stations_.bounds()) {
        view_.fit(*bounds, fitMargin);
    } else {
        view_.setZoom(view_.width() >= 512 ? 2 : 1);
        view_.setCentre({0.5, 0.5});
    }
    followsFit_ = true;
    // Stations that arrive inside the fitted view leave it as it is: only the stations are
    // drawn again, not the offline map under them.
    if (sameView(before, view_)) {
        repaintAll();
        return;
    }
    viewChanged();
}

void MapCanvas::keepFitted()
{
    const auto bounds = stations_.bounds();
    if (!bounds) {
        fitAllStations();
        return;
    }
    MapViewport fitted = view_;
    fitted.fit(*bounds, fitMargin);
    followsFit_ = true;
    if (fitted.zoom() == view_.zoom()) {
        // A view that still shows every station at its zoom stays; one that must move moves
        // by whole pixels, so the offline map's picture is moved rather than drawn anew.
        if (view_.shows(*bounds, fitMargin)) {
            repaintAll();
            return;
        }
        fitted.alignToPixelsOf(view_);
    }
    view_ = fitted;
    viewChanged();
}

bool MapCanvas::anyStationInView() const
{
    std::vector<int> found;
    stations_.index().query(view_.visible(), found);
    return !found.empty();
}

void MapCanvas::viewMovedByUser()
{
    // Cleared before the view change is announced, so that no later batch of stations or resize
    // takes the view away from the user.
    followsFit_ = false;
    fitWhileEmpty_ = false;
    viewChanged();
    emit userActed();
}

// Counts as a move by the user, so it ends the automatic fit. An id outside the list is ignored.
void MapCanvas::centreOn(int station)
{
    if (station < 0 || station >= stations_.count())
        return;
    view_.setCentre(stations_.station(station).point);
    viewMovedByUser();
}

void MapCanvas::setFollowed(int station)
{
    const bool known = station >= 0 && station < stations_.count();
    const StationId id = known ? stations_.station(station).id : 0;
    if (id == followedId_)
        return;
    followedId_ = id;
    if (known && view_.keepInView(stations_.station(station).point, followMargin))
        viewChanged();
}

int MapCanvas::followed() const
{
    return stations_.indexOf(followedId_);
}

int MapCanvas::selected() const
{
    return stations_.indexOf(selectedId_);
}

void MapCanvas::setSelected(int station)
{
    const StationId id =
        station >= 0 && station < stations_.count() ? stations_.station(station).id : 0;
    if (id == selectedId_)
        return;
    selectedId_ = id;
    repaintAll();
}

void MapCanvas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Ageing stands still while hidden, so it is caught up at once instead of after the first
    // timer interval.
    stations_.age(clock_.nowUtc());
    age_.start();
}

void MapCanvas::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    age_.stop();
}

void MapCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    view_.setSize(width(), height());
    baseValid_ = false;
    // No update is needed here, as Qt repaints a resized widget by itself.
    layoutValid_ = false;
    // A view that follows the fit fits the new size.
    if (followsFit_)
        fitAllStations();
    emit viewMoved();
}

// Brings base_ up to date with view_, by moving the kept picture if the view only panned by whole
// pixels, or by drawing it all. Both ways end by recording the view and telling the fetcher which
// tiles are visible.
void MapCanvas::renderBase()
{
    const qreal ratio = devicePixelRatioF();
    // In device pixels: 800 by 600 at a ratio of 2 gives 1600 by 1200. The ratio set on the image
    // lets the painting code keep to logical pixels.
    const QSize size = QSize(view_.width(), view_.height()) * ratio;
    const QRect whole(0, 0, view_.width(), view_.height());
    // The same zoom and size, moved by whole pixels: the picture is moved, and only the strips
    // it uncovers are drawn.
    if (baseDrawn_ && base_.size() == size && ratio == 1 && baseView_.zoom() == view_.zoom() &&
        baseView_.width() == view_.width() && baseView_.height() == view_.height()) {
        // The short way round: a pan across the seam moves the picture as any other.
        double unitDx = baseView_.centre().x - view_.centre().x;
        // Brings the difference to between -0.5 and 0.5 of the world. From centre 0.99 to 0.01 it
        // is 0.98; floor(1.48) is 1, leaving -0.02, a short move of the picture to the left.
        unitDx -= std::floor(unitDx + 0.5);
        const double dx = unitDx * view_.worldPixels();
        const double dy = (baseView_.centre().y - view_.centre().y) * view_.worldPixels();
        const double wholeDx = std::round(dx);
        const double wholeDy = std::round(dy);
        // A fraction of a pixel would need resampling and would misplace the old part against the
        // new strips. The size limits are what scrollImage requires; beyond them nothing of the
        // old picture would remain in view.
        if (std::fabs(dx - wholeDx) < 1e-3 && std::fabs(dy - wholeDy) < 1e-3 &&
            std::fabs(wholeDx) < view_.width() && std::fabs(wholeDy) < view_.height()) {
            scrollImage(base_, int(wholeDx), int(wholeDy));
            // In a view of 800 by 600 moved by (30, -5), this leaves a strip of 30 columns at the
            // left and one of 5 rows at the bottom, without overlap.
            const QRegion uncovered =
                QRegion(whole) - QRegion(whole.translated(int(wholeDx), int(wholeDy)));
            for (const QRect& strip : uncovered)
                paintBaseArea(strip);
            baseView_ = view_;
            baseValid_ = true;
            if (tiles_)
                tiles_->show(view_.visibleTiles());
            return;
        }
    }
    if (base_.size() != size) {
        base_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        base_.setDevicePixelRatio(ratio);
    }
    // A full drawing starts anew, and paintBaseArea sets this again when it draws a tile. The
    // moving path above keeps it, as tiles already in the picture may still be showing.
    tilesShown_ = false;
    paintBaseArea(whole);
    baseView_ = view_;
    baseDrawn_ = true;
    baseValid_ = true;
    if (tiles_)
        tiles_->show(view_.visibleTiles());
}

// Draws one part of base_ in layers: offline map, then the tiles at hand, then the graticule, so
// that tiles do not hide its lines. Placement follows view_, so the rest of the picture must
// already match that view.
void MapCanvas::paintBaseArea(const QRect& area)
{
    QPainter painter(&base_);
    painter.setClipRect(area);
    if (baseMap_)
        paintBaseMap(painter, *baseMap_, view_);
    else
        painter.fillRect(area, QColor::fromRgb(mapColours::sea));
    if (tiles_) {
        const double size = webMercator::tileSize;
        for (const MapViewport::TilePlace& tile : view_.visibleTilePlaces()) {
            const QRectF place(tile.corner.x, tile.corner.y, size, size);
            if (!place.intersects(area))
                continue;
            // A tile not at hand gives null, and the offline map stays visible in its place until
            // tileArrived.
            if (const QImage* image = tiles_->tile(tile.key)) {
                painter.drawImage(place, *image);
                tilesShown_ = true;
            }
        }
    }
    paintGraticule(painter, view_);
}

void MapCanvas::tileArrived(const webMercator::TileKey& key)
{
    // The view has changed zoom since this tile was asked for, so it has no place in the picture.
    if (key.zoom != view_.zoom())
        return;
    // Painting into a stale picture would mix two views; the full drawing to come asks the fetcher
    // for its tiles anyway.
    if (!baseCurrent()) {
        repaintAll();
        return;
    }
    // Drawn into the kept picture where it lies: the offline map is not drawn again.
    QRegion places;
    // All places with this key are collected, not just the first, and cut to the widget so that no
    // painting is spent outside it.
    for (const MapViewport::TilePlace& tile : view_.visibleTilePlaces())
        if (tile.key == key)
            places +=
                QRectF(tile.corner.x, tile.corner.y, webMercator::tileSize, webMercator::tileSize)
                    .toAlignedRect()
                    .intersected(rect());
    if (places.isEmpty())
        return;
    for (const QRect& place : places)
        paintBaseArea(place);
    repaintArea(places);
    // The attribution shows from the first tile on.
    if (tilesShown_)
        repaintArea(QRegion(rect().adjusted(rect().width() / 2, rect().height() - 20, 0, 0)));
}

void MapCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // paintMap goes through the whole scene each time; this clip is what limits a partial repaint
    // to the changed pixels.
    painter.setClipRegion(event->region());
    paintMap(painter, event->rect());
}

// Works once: the next paint that finds the base stale shows a plain fill with the stations on it
// and leaves the drawing of the map to a timer.
void MapCanvas::drawBaseAfterNextPaint()
{
    baseAfterPaint_ = true;
}

void MapCanvas::paintMap(QPainter& painter, const QRect& area)
{
    repainted_ = QRegion();
    if (!baseCurrent() && baseAfterPaint_) {
        baseAfterPaint_ = false;
        basePending_ = true;
        // A timer, not a queued call: timers already due, and input, come first.
        QTimer::singleShot(1, this, [this] {
            basePending_ = false;
            if (!baseCurrent()) {
                renderBase();
                update();
            }
        });
    }
    if (basePending_) {
        painter.fillRect(rect(), QColor::fromRgb(mapColours::sea));
    } else {
        if (!baseCurrent())
            renderBase();
        painter.drawImage(QPointF(0, 0), base_);
    }
    Q_UNUSED(area);
    paintStations(painter);
    paintOverlays(painter, view_, font(), tilesShown_);
}

double MapCanvas::labelWidth(int station)
{
    const MapStation& mapStation = stations_.station(station);
    LabelText& entry = labelTexts_[mapStation.id];
    if (entry.width < 0 || entry.name != mapStation.name) {
        entry.name = mapStation.name;
        entry.text = StationTableModel::cellText(entry.name.substr(0, labelCharacters));
        entry.width = float(labelMetrics_.horizontalAdvance(entry.text));
        ++measuredLabels_;
        labels_.erase(mapStation.id);
        previousLabels_.erase(mapStation.id);
    }
    return entry.width;
}

const QStaticText& MapCanvas::label(int station)
{
    const StationId id = stations_.station(station).id;
    if (const auto found = labels_.find(id); found != labels_.end())
        return found->second;
    if (auto kept = previousLabels_.extract(id))
        return labels_.insert(std::move(kept)).position->second;
    // The text is made (or made again for a changed name) before the label is.
    labelWidth(station);
    QStaticText& text = labels_[id];
    text.setTextFormat(Qt::PlainText);
    text.setText(labelTexts_[id].text);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    text.prepare(QTransform(), labelFont_);
    return text;
}

void MapCanvas::layOutStations()
{
    // Per-station label texts live only as long as their stations: those of stations gone are
    // dropped once they are many, so the cost is spread over the removals.
    if (labelTexts_.size() > std::size_t(stations_.count()) + labelTextSlack)
        std::erase_if(labelTexts_,
                      [this](const auto& entry) { return stations_.indexOf(entry.first) < 0; });
    MapLayoutOptions options;
    options.selected = selected();
    options.followed = followed();
    options.trails = trailsShown_;
    options.nowUtc = clock_.nowUtc();
    options.textHeight = labelMetrics_.height();
    options.labelWidth = [this](int station) { return labelWidth(station); };
    layoutFinder_.layOut(stations_, view_, options, layout_);
    drawnStations_ = layout_.stationsInView;
    // Every symbol's cell is found before painting, as adding one may grow the atlas.
    symbolCells_.clear();
    for (const LaidOutSymbol& symbol : layout_.symbols)
        symbolCells_.push_back(atlas_.cell(symbol.symbol));
    // Labels of the last layout that this one places again are taken over; the rest are freed
    // after it, so the cache holds one view's labels however many stations were ever shown.
    std::swap(labels_, previousLabels_);
    labels_.clear();
    for (const LaidOutLabel& placed : layout_.labels)
        label(placed.station);
    previousLabels_.clear();
    layoutView_ = view_;
    layoutValid_ = true;
}

void MapCanvas::paintStations(QPainter& painter)
{
    if (!layoutCurrent())
        layOutStations();
    stationLayers::paintTrails(painter, layout_.trails);
    stationLayers::paintSymbols(painter, layout_, atlas_.pixmap(), symbolCells_);
    stationLayers::paintLabels(
        painter, layout_.labels, labelFont_,
        [this](int station) -> const QStaticText& { return label(station); });
}

// Returns the station whose middle is nearest to the point, or -1 if none is near. The index is
// searched in a small square around the point, then distances are compared in pixels; of equal
// ones the first found stays.
int MapCanvas::stationAt(QPointF point) const
{
    const double reach = (symbolHalf + 1) / view_.worldPixels();
    const webMercator::UnitPoint at = view_.toUnit({point.x(), point.y()});
    std::vector<int> near;
    stations_.index().query({at.x - reach, at.y - reach, at.x + reach, at.y + reach}, near);
    int best = -1;
    double bestDistance = 0;
    for (int s : near) {
        const ScreenPoint p = view_.toScreen(stations_.station(s).point);
        const double distance = std::hypot(p.x - point.x(), p.y - point.y());
        if (best < 0 || distance < bestDistance) {
            best = s;
            bestDistance = distance;
        }
    }
    return best;
}

// The id must be valid: unlike centreOn, this does not check it.
QPointF MapCanvas::screenPosition(int station) const
{
    const ScreenPoint p = view_.toScreen(stations_.station(station).point);
    return {p.x, p.y};
}

void MapCanvas::wheelEvent(QWheelEvent* event)
{
    emit userActed();
    // Fine wheels and touchpads send parts of a notch, where 120 is a full one, so the parts are
    // added up. Three turns of 50 make 150: one step, with 30 kept for later. Division rounds
    // towards zero, so -150 likewise gives -1 and keeps -30.
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    if (steps != 0) {
        wheelAngle_ -= steps * 120;
        view_.zoomAbout(steps, {event->position().x(), event->position().y()});
        viewMovedByUser();
    }
    event->accept();
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
    emit userActed();
    if (event->button() != Qt::LeftButton)
        return;
    pressedAt_ = lastDragAt_ = event->position().toPoint();
    dragging_ = false;
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    // A small slip of the hand still counts as a click: (2, 2) adds up to 4 and is ignored, (3, 2)
    // starts a drag. Once dragging, even the smallest move pans.
    if (!dragging_ && (at - pressedAt_).manhattanLength() <= clickSlop)
        return;
    dragging_ = true;
    // The first pan includes the distance held back so far, since lastDragAt_ is still the pressed
    // point, so the map stays under the pointer. Whole-pixel steps suit the picture-moving path in
    // renderBase.
    view_.panBy(at.x() - lastDragAt_.x(), at.y() - lastDragAt_.y());
    lastDragAt_ = at;
    viewMovedByUser();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click is decided on release, when it is known that no drag took place.
    if (!dragging_) {
        const int station = stationAt(event->position());
        if (station >= 0)
            emit stationClicked(station);
    }
    dragging_ = false;
}

void MapCanvas::keyPressEvent(QKeyEvent* event)
{
    emit userActed();
    const ScreenPoint centre{width() / 2.0, height() / 2.0};
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        view_.zoomAbout(1, centre);
        break;
    case Qt::Key_Minus:
        view_.zoomAbout(-1, centre);
        break;
    case Qt::Key_Left:
        // Positive x moves the picture to the right, as in a drag, which brings what lies to the
        // left into view.
        view_.panBy(width() / 4.0, 0);
        break;
    case Qt::Key_Right:
        view_.panBy(-width() / 4.0, 0);
        break;
    case Qt::Key_Up:
        view_.panBy(0, height() / 4.0);
        break;
    case Qt::Key_Down:
        view_.panBy(0, -height() / 4.0);
        break;
    case Qt::Key_Home:
        fitAllStations();
        // Returns without viewMovedByUser, which would at once switch off the following of the fit
        // just turned on.
        return;
    default:
        // Other keys go to the base class, which lets them pass on to the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    viewMovedByUser();
}
