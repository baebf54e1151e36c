#include "app/map/MapCanvas.h"

#include "app/map/BaseMapPainter.h"
#include "base/Clock.h"
#include "base/NumberText.h"
#include "map/BaseMap.h"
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
constexpr double labelGap = 2;
constexpr double fadedOpacity = 0.35;
// Few enough changed stations are repainted where they were and are; more repaint it all.
constexpr std::size_t partialRepaintLimit = 64;
// Callsigns and object names are short; a longer name is cut for its label.
constexpr int labelCharacters = 24;
constexpr double followMargin = 40;
// Labels are offered for this many stations of a view at most, the most important first: in
// a view crowded beyond that, few more would find room, and measuring them all would cost
// in proportion to the stations rather than to what can be read.
constexpr std::size_t labelCandidates = 1500;
// Trail points and pixels of trail drawn in one paint at most, for the most important
// stations first: the trails of thousands of stations at once, or of stations that jump
// across the world, would be a tangle that costs more than it shows.
constexpr std::size_t trailPointBudget = 4000;
constexpr double trailPixelBudget = 60000;
// The screen patch, in pixels, that shows at most one symbol.
constexpr int symbolPatch = 10;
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
    const auto moveRow = [&](int y) {
        std::memmove(bits + y * line + toX * depth, bits + (y - dy) * line + fromX * depth, bytes);
    };
    if (dy > 0)
        for (int y = height - 1; y >= dy; --y)
            moveRow(y);
    else
        for (int y = 0; y < height + dy; ++y)
            moveRow(y);
}

bool sameView(const MapViewport& a, const MapViewport& b)
{
    return a.zoom() == b.zoom() && a.centre().x == b.centre().x && a.centre().y == b.centre().y &&
           a.width() == b.width() && a.height() == b.height();
}

webMercator::UnitRect around(const webMercator::UnitRect& rect, double by)
{
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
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
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    labelFont_ = font();
    labelFont_.setPixelSize(11);
    labelMetrics_ = QFontMetricsF(labelFont_);
    batch_.setSingleShot(true);
    batch_.setInterval(defaultBatchMs);
    connect(&batch_, &QTimer::timeout, this, &MapCanvas::flushChanges);
    age_.setInterval(defaultAgeMs);
    connect(&age_, &QTimer::timeout, this, [this] { stations_.age(clock_.nowUtc()); });
    stations_.changed = [this] { scheduleBatch(); };
    view_.setSize(width(), height());
}

MapCanvas::~MapCanvas()
{
    stations_.changed = nullptr;
}

void MapCanvas::setTileFetcher(TileFetcher* fetcher)
{
    tiles_ = fetcher;
    if (tiles_)
        connect(tiles_, &TileFetcher::tileArrived, this, &MapCanvas::tileArrived);
    viewChanged();
}

QPixmap MapCanvas::symbolPicture(const StationSymbol& symbol)
{
    const QRect cell = atlas_.cell(symbol);
    return atlas_.pixmap().copy(cell);
}

void MapCanvas::setSymbolSet(const SymbolSet* symbols)
{
    atlas_ = SymbolAtlas(symbols);
    repaintAll();
}

const std::string& MapCanvas::baseMapProblem() const
{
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
    return layoutValid_ && sameView(layoutView_, view_);
}

bool MapCanvas::baseCurrent() const
{
    return baseValid_ && sameView(baseView_, view_);
}

void MapCanvas::viewChanged()
{
    baseValid_ = false;
    repaintAll();
    emit viewMoved();
}

void MapCanvas::scheduleBatch()
{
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
        fitAllStations();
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
    Layout before = std::move(layout_);
    layout_ = {};
    layOutStations();
    std::vector<int> changed;
    changed.reserve(changes.stations.size());
    for (const MapStations::Change& change : changes.stations)
        changed.push_back(change.station);
    repaintArea(difference(before, layout_, changed));
}

QRegion MapCanvas::difference(const Layout& before, const Layout& after,
                              const std::vector<int>& changed) const
{
    struct Parts {
        const LaidOutTrail* trail = nullptr;
        const LaidOutSymbol* symbol = nullptr;
        const LaidOutLabel* label = nullptr;
    };
    std::unordered_map<int, std::pair<Parts, Parts>> parts;
    for (const LaidOutTrail& t : before.trails)
        parts[t.station].first.trail = &t;
    for (const LaidOutSymbol& s : before.symbols)
        parts[s.station].first.symbol = &s;
    for (const LaidOutLabel& l : before.labels)
        parts[l.station].first.label = &l;
    for (const LaidOutTrail& t : after.trails)
        parts[t.station].second.trail = &t;
    for (const LaidOutSymbol& s : after.symbols)
        parts[s.station].second.symbol = &s;
    for (const LaidOutLabel& l : after.labels)
        parts[l.station].second.label = &l;

    QRegion dirty;
    const auto add = [&dirty](const QRectF& box) {
        if (!box.isEmpty())
            dirty += box.toAlignedRect().adjusted(-2, -2, 2, 2);
    };
    const auto symbolBox = [](const LaidOutSymbol& s) {
        return QRectF(s.topLeft, QSizeF(s.cell.size()));
    };
    const std::unordered_set<int> forced(changed.begin(), changed.end());
    for (const auto& [station, both] : parts) {
        const Parts& was = both.first;
        const Parts& is = both.second;
        const bool force = forced.count(station) > 0;
        const bool trailSame = was.trail && is.trail ? was.trail->line == is.trail->line &&
                                                           was.trail->faded == is.trail->faded
                                                     : was.trail == is.trail;
        if (force || !trailSame) {
            if (was.trail)
                add(was.trail->box);
            if (is.trail)
                add(is.trail->box);
        }
        const bool symbolSame = was.symbol && is.symbol
                                    ? was.symbol->topLeft == is.symbol->topLeft &&
                                          was.symbol->cell == is.symbol->cell &&
                                          was.symbol->faded == is.symbol->faded
                                    : was.symbol == is.symbol;
        if (force || !symbolSame) {
            if (was.symbol)
                add(symbolBox(*was.symbol));
            if (is.symbol)
                add(symbolBox(*is.symbol));
        }
        const bool labelSame = was.label && is.label ? was.label->box == is.label->box &&
                                                           was.label->at == is.label->at &&
                                                           was.label->faded == is.label->faded
                                                     : was.label == is.label;
        if (force || !labelSame) {
            if (was.label)
                add(was.label->box);
            if (is.label)
                add(is.label->box);
        }
    }
    if (before.selection != after.selection) {
        add(before.selection);
        add(after.selection);
    }
    return dirty;
}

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
    if (const auto bounds = stations_.bounds()) {
        view_.fit(*bounds, 40);
    } else {
        view_.setZoom(view_.width() >= 512 ? 2 : 1);
        view_.setCentre({0.5, 0.5});
    }
    followsFit_ = true;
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
    followsFit_ = false;
    fitWhileEmpty_ = false;
    viewChanged();
    emit userActed();
}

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
    layoutValid_ = false;
    // A view that follows the fit fits the new size.
    if (followsFit_)
        fitAllStations();
    emit viewMoved();
}

void MapCanvas::renderBase()
{
    const qreal ratio = devicePixelRatioF();
    const QSize size = QSize(view_.width(), view_.height()) * ratio;
    const QRect whole(0, 0, view_.width(), view_.height());
    // The same zoom and size, moved by whole pixels: the picture is moved, and only the strips
    // it uncovers are drawn.
    if (baseDrawn_ && base_.size() == size && ratio == 1 && baseView_.zoom() == view_.zoom() &&
        baseView_.width() == view_.width() && baseView_.height() == view_.height()) {
        // The short way round: a pan across the seam moves the picture as any other.
        double unitDx = baseView_.centre().x - view_.centre().x;
        unitDx -= std::floor(unitDx + 0.5);
        const double dx = unitDx * view_.worldPixels();
        const double dy = (baseView_.centre().y - view_.centre().y) * view_.worldPixels();
        const double wholeDx = std::round(dx);
        const double wholeDy = std::round(dy);
        if (std::fabs(dx - wholeDx) < 1e-3 && std::fabs(dy - wholeDy) < 1e-3 &&
            std::fabs(wholeDx) < view_.width() && std::fabs(wholeDy) < view_.height()) {
            scrollImage(base_, int(wholeDx), int(wholeDy));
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
    tilesShown_ = false;
    paintBaseArea(whole);
    baseView_ = view_;
    baseDrawn_ = true;
    baseValid_ = true;
    if (tiles_)
        tiles_->show(view_.visibleTiles());
}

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
    if (key.zoom != view_.zoom())
        return;
    if (!baseCurrent()) {
        repaintAll();
        return;
    }
    // Drawn into the kept picture where it lies: the offline map is not drawn again.
    QRegion places;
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
    painter.setClipRegion(event->region());
    paintMap(painter, event->rect());
}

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
    paintOverlays(painter);
}

double MapCanvas::labelWidth(int station)
{
    const std::size_t i = std::size_t(station);
    if (labelWidths_.size() <= i) {
        labelWidths_.resize(i + 1, -1);
        labelNames_.resize(i + 1);
        labelTexts_.resize(i + 1);
    }
    // The name's case may change with a later packet.
    const std::string& name = stations_.station(station).name;
    if (labelWidths_[i] < 0 || labelNames_[i] != name) {
        labelNames_[i] = name;
        labelTexts_[i] = StationTableModel::cellText(name.substr(0, labelCharacters));
        labelWidths_[i] = float(labelMetrics_.horizontalAdvance(labelTexts_[i]));
        labels_.erase(station);
        previousLabels_.erase(station);
    }
    return labelWidths_[i];
}

const QStaticText& MapCanvas::label(int station)
{
    if (const auto found = labels_.find(station); found != labels_.end())
        return found->second;
    if (auto kept = previousLabels_.extract(station))
        return labels_.insert(std::move(kept)).position->second;
    QStaticText& text = labels_[station];
    text.setTextFormat(Qt::PlainText);
    text.setText(labelTexts_[std::size_t(station)]);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    text.prepare(QTransform(), labelFont_);
    return text;
}

void MapCanvas::layOutStations()
{
    layout_.trails.clear();
    layout_.symbols.clear();
    layout_.labels.clear();
    layout_.selection = QRectF();
    const double pixel = 1 / view_.worldPixels();
    visible_.clear();
    stations_.index().query(around(view_.visible(), (symbolHalf + 2) * pixel), visible_);
    const double now = clock_.nowUtc();
    drawnStations_ = int(visible_.size());

    // One pass reads each station's record once, wherever it lies in memory; the passes below
    // work on this compact list. Importance: the selected and followed stations, then the most
    // recently heard.
    inView_.clear();
    const int selected = this->selected();
    const int followed = this->followed();
    for (int s : visible_) {
        const MapStation& station = stations_.station(s);
        const double rank = s == selected ? 2e9 : s == followed ? 1e9 : station.heardUtc;
        const ScreenPoint at = view_.toScreen(station.point);
        inView_.push_back({-rank, s, at.x, at.y, station.isMoving(), stations_.isFaded(s, now)});
    }
    // Ties go to the lower id, so every pass below sees one and the same order.
    const auto moreImportant = [](const InView& a, const InView& b) {
        return a.key < b.key || (a.key == b.key && a.station < b.station);
    };
    const auto moreImportantAt = [this, &moreImportant](std::size_t a, std::size_t b) {
        return moreImportant(inView_[a], inView_[b]);
    };

    if (trailsShown_) {
        movingInView_.clear();
        for (std::size_t i = 0; i < inView_.size(); ++i)
            if (inView_[i].moving)
                movingInView_.push_back(i);
        std::sort(movingInView_.begin(), movingInView_.end(), moreImportantAt);
        std::size_t budget = trailPointBudget;
        double pixels = trailPixelBudget;
        for (std::size_t i : movingInView_) {
            const MapStation& station = stations_.station(inView_[i].station);
            if (station.trail.size() > budget || pixels <= 0)
                break;
            budget -= station.trail.size();
            LaidOutTrail& trail = layout_.trails.emplace_back();
            trail.station = inView_[i].station;
            trail.faded = inView_[i].faded;
            // From the station's place back along its trail, each point reached the short way
            // from the one after it: a trail across 180 degrees stays in one piece.
            ScreenPoint next = view_.toScreen(station.point);
            webMercator::UnitPoint nextPoint = station.point;
            trailPoints_.clear();
            for (auto p = station.trail.rbegin(); p != station.trail.rend(); ++p) {
                next = view_.toScreenFrom(p->point, nextPoint, next);
                nextPoint = p->point;
                trailPoints_.push_back(next);
            }
            for (auto at = trailPoints_.rbegin(); at != trailPoints_.rend(); ++at) {
                if (!trail.line.isEmpty())
                    pixels -= std::fabs(at->x - trail.line.back().x()) +
                              std::fabs(at->y - trail.line.back().y());
                trail.line << QPointF(at->x, at->y);
            }
            // The pen's width and its antialiased edge on either side.
            trail.box = trail.line.boundingRect().adjusted(-2, -2, 2, 2);
        }
    }

    // A symbol whose middle falls into a patch of the screen where a more important one lies
    // would be drawn under it: only the most important of each patch is drawn, so a crowded
    // view draws at most one symbol a patch. Every symbol's cell is found first, as adding one
    // may grow the atlas.
    const int columns = view_.width() / symbolPatch + 3;
    const int rows = view_.height() / symbolPatch + 3;
    patchHolder_.assign(std::size_t(columns) * std::size_t(rows), noStation);
    for (std::size_t i = 0; i < inView_.size(); ++i) {
        const int column =
            std::clamp(int(std::floor(inView_[i].x / symbolPatch)) + 1, 0, columns - 1);
        const int row = std::clamp(int(std::floor(inView_[i].y / symbolPatch)) + 1, 0, rows - 1);
        std::size_t& holder =
            patchHolder_[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
        if (holder == noStation || moreImportantAt(i, holder))
            holder = i;
    }
    drawnSymbols_.clear();
    for (std::size_t holder : patchHolder_)
        if (holder != noStation)
            drawnSymbols_.push_back(holder);
    std::sort(drawnSymbols_.begin(), drawnSymbols_.end(), moreImportantAt);
    for (std::size_t i : drawnSymbols_) {
        const InView& s = inView_[i];
        layout_.symbols.push_back(
            {QPointF(std::round(s.x) - symbolHalf, std::round(s.y) - symbolHalf),
             atlas_.cell(stations_.station(s.station).symbol), s.station, s.faded});
    }
    if (selected >= 0) {
        const ScreenPoint at = view_.toScreen(stations_.station(selected).point);
        layout_.selection =
            QRectF(std::round(at.x) - symbolHalf - 2, std::round(at.y) - symbolHalf - 2,
                   2 * symbolHalf + 4, 2 * symbolHalf + 4);
    }

    // Labels are offered to the placer in order of importance, the most important first; only
    // the candidates are put in order, not every station in view.
    const std::size_t offered = std::min(inView_.size(), labelCandidates);
    labelOrder_.resize(inView_.size());
    for (std::size_t i = 0; i < inView_.size(); ++i)
        labelOrder_[i] = i;
    const auto candidatesEnd = labelOrder_.begin() + std::ptrdiff_t(offered);
    std::nth_element(labelOrder_.begin(), candidatesEnd, labelOrder_.end(), moreImportantAt);
    std::sort(labelOrder_.begin(), candidatesEnd, moreImportantAt);
    placer_.clear();
    // Labels of the last layout that this one places again are taken over; the rest are freed
    // after it, so the cache holds one view's labels however many stations were ever shown.
    std::swap(labels_, previousLabels_);
    labels_.clear();
    const double textHeight = labelMetrics_.height();
    for (std::size_t i = 0; i < offered; ++i) {
        const InView& s = inView_[labelOrder_[i]];
        const double width = labelWidth(s.station);
        if (width <= 0)
            continue;
        const double left = std::round(s.x) + symbolHalf + labelGap;
        const double top = std::round(s.y) - textHeight / 2;
        const ScreenRect box{left - 1, top, left + width + 1, top + textHeight};
        if (!placer_.place(box))
            continue;
        label(s.station);
        layout_.labels.push_back(
            {QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top),
             QPointF(left, top), s.station, s.faded});
    }
    previousLabels_.clear();
    layoutView_ = view_;
    layoutValid_ = true;
}

void MapCanvas::paintStations(QPainter& painter)
{
    if (!layoutCurrent())
        layOutStations();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel cosmetic pen is drawn line by line; a wider one would go through the
    // stroker and the rasterizer's thread pool, one small job per trail.
    QPen pen(QColor(20, 60, 170, 200), 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const LaidOutTrail& trail : layout_.trails) {
        painter.setOpacity(trail.faded ? fadedOpacity : 1.0);
        painter.drawPolyline(trail.line);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QPixmap& atlas = atlas_.pixmap();
    // Faded symbols below the others; within each, the most recently heard on top.
    for (bool faded : {true, false}) {
        painter.setOpacity(faded ? fadedOpacity : 1.0);
        for (std::size_t i = layout_.symbols.size(); i-- > 0;)
            if (layout_.symbols[i].faded == faded)
                painter.drawPixmap(layout_.symbols[i].topLeft, atlas, layout_.symbols[i].cell);
    }
    if (!layout_.selection.isNull()) {
        painter.setOpacity(1.0);
        painter.setPen(QPen(QColor(230, 40, 40), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(layout_.selection);
    }

    painter.setFont(labelFont_);
    painter.setPen(QColor(20, 20, 20));
    for (const LaidOutLabel& placed : layout_.labels) {
        painter.setOpacity(placed.faded ? fadedOpacity : 1.0);
        painter.fillRect(placed.box, QColor(255, 255, 255, 190));
        painter.drawStaticText(placed.at, label(placed.station));
    }
    painter.restore();
}

void MapCanvas::paintOverlays(QPainter& painter)
{
    painter.save();
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPixelSize(10);
    painter.setFont(small);
    const QFontMetricsF metrics(small);

    const ScaleBar bar = chooseScaleBar(view_.metresPerPixel(), 120);
    if (bar.pixels > 0) {
        const QString text = QString::fromStdString(numberText(bar.amount)) + QLatin1Char(' ') +
                             QLatin1String(bar.unit);
        const QRectF box(8, height() - 28, bar.pixels + 12, 22);
        painter.fillRect(box, QColor(255, 255, 255, 190));
        painter.setPen(QPen(QColor(40, 40, 40), 1.5));
        const double y = box.bottom() - 5;
        painter.drawLine(QPointF(14, y), QPointF(14 + bar.pixels, y));
        painter.drawLine(QPointF(14, y - 4), QPointF(14, y));
        painter.drawLine(QPointF(14 + bar.pixels, y - 4), QPointF(14 + bar.pixels, y));
        painter.drawText(QPointF(16, y - 5), text);
    }
    if (tilesShown_) {
        const QString attribution = QStringLiteral("\u00a9 OpenStreetMap contributors");
        const double w = metrics.horizontalAdvance(attribution) + 8;
        const QRectF box(width() - w, height() - metrics.height() - 2, w, metrics.height() + 2);
        painter.fillRect(box, QColor(255, 255, 255, 200));
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(box, Qt::AlignCenter, attribution);
    }
    painter.restore();
}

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

QPointF MapCanvas::screenPosition(int station) const
{
    const ScreenPoint p = view_.toScreen(stations_.station(station).point);
    return {p.x, p.y};
}

void MapCanvas::wheelEvent(QWheelEvent* event)
{
    emit userActed();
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
    if (!dragging_ && (at - pressedAt_).manhattanLength() <= clickSlop)
        return;
    dragging_ = true;
    view_.panBy(at.x() - lastDragAt_.x(), at.y() - lastDragAt_.y());
    lastDragAt_ = at;
    viewMovedByUser();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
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
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    viewMovedByUser();
}
