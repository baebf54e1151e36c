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
        connect(tiles_, &TileFetcher::tileArrived, this, [this](const webMercator::TileKey& key) {
            if (key.zoom == view_.zoom()) {
                baseValid_ = false;
                update();
            }
        });
    viewChanged();
}

void MapCanvas::setSymbolSet(const SymbolSet* symbols)
{
    atlas_ = SymbolAtlas(symbols);
    update();
}

const std::string& MapCanvas::baseMapProblem() const
{
    static const std::string none;
    return baseMap_ ? baseMap_->problem() : none;
}

void MapCanvas::setTrailsShown(bool shown)
{
    trailsShown_ = shown;
    update();
}

void MapCanvas::viewChanged()
{
    baseValid_ = false;
    update();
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
    bool followedMoved = changes.many;
    for (const MapStations::Change& change : changes.stations)
        followedMoved = followedMoved || change.station == followed_;
    if (followed_ >= 0 && followed_ < stations_.count() && followedMoved &&
        view_.keepInView(stations_.station(followed_).point, followMargin)) {
        viewChanged();
        return;
    }
    if (!isVisible())
        return;
    if (changes.many || changes.stations.size() > partialRepaintLimit) {
        update();
        return;
    }
    // A station's symbol, label and trail: repaint where it was and where it is now.
    for (const MapStations::Change& change : changes.stations) {
        const MapStation& station = stations_.station(change.station);
        if (trailsShown_ && station.isMoving()) {
            QRectF reach = stationBox(station.trail.front().point, change.station);
            for (const TrailPoint& p : station.trail)
                reach |= stationBox(p.point, change.station);
            update(reach.toAlignedRect());
        }
        update(stationBox(change.before, change.station).toAlignedRect());
        update(stationBox(station.point, change.station).toAlignedRect());
    }
}

QRectF MapCanvas::stationBox(webMercator::UnitPoint point, int station) const
{
    const ScreenPoint s = view_.toScreen(point);
    const double width =
        station < int(labelWidths_.size()) && labelWidths_[std::size_t(station)] > 0
            ? labelWidths_[std::size_t(station)]
            : labelCharacters * 8.0;
    // A label that moved may have pushed or freed another's place: a margin around it.
    return QRectF(s.x - symbolHalf - 2, s.y - symbolHalf - 2, 2 * symbolHalf + labelGap + width + 6,
                  2 * symbolHalf + 4);
}

void MapCanvas::fitAllStations()
{
    if (const auto bounds = stations_.bounds()) {
        view_.fit(*bounds, 40);
    } else {
        view_.setZoom(view_.width() >= 512 ? 2 : 1);
        view_.setCentre({0.5, 0.5});
    }
    viewChanged();
}

void MapCanvas::centreOn(int station)
{
    if (station < 0 || station >= stations_.count())
        return;
    view_.setCentre(stations_.station(station).point);
    viewChanged();
}

void MapCanvas::setFollowed(int station)
{
    if (station == followed_)
        return;
    followed_ = station;
    if (followed_ >= 0 && followed_ < stations_.count() &&
        view_.keepInView(stations_.station(followed_).point, followMargin))
        viewChanged();
}

void MapCanvas::setSelected(int station)
{
    if (station == selected_)
        return;
    selected_ = station;
    update();
}

void MapCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    view_.setSize(width(), height());
    baseValid_ = false;
}

void MapCanvas::renderBase()
{
    const qreal ratio = devicePixelRatioF();
    if (base_.size() != QSize(view_.width(), view_.height()) * ratio) {
        base_ = QImage(QSize(view_.width(), view_.height()) * ratio,
                       QImage::Format_ARGB32_Premultiplied);
        base_.setDevicePixelRatio(ratio);
    }
    QPainter painter(&base_);
    if (baseMap_)
        paintBaseMap(painter, *baseMap_, view_);
    else
        painter.fillRect(base_.rect(), QColor::fromRgb(mapColours::sea));
    tilesShown_ = false;
    if (tiles_) {
        const std::vector<webMercator::TileKey> visible = view_.visibleTiles();
        const double size = webMercator::tileSize;
        const double tilesPerUnit = double(1 << view_.zoom());
        for (const webMercator::TileKey& key : visible) {
            if (const QImage* image = tiles_->tile(key)) {
                const ScreenPoint at = view_.toScreen({key.x / tilesPerUnit, key.y / tilesPerUnit});
                painter.drawImage(QRectF(at.x, at.y, size, size), *image);
                tilesShown_ = true;
            }
        }
        tiles_->show(visible);
    }
    paintGraticule(painter, view_);
    baseValid_ = true;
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
    if (!baseValid_ && baseAfterPaint_) {
        baseAfterPaint_ = false;
        basePending_ = true;
        // A timer, not a queued call: timers already due, and input, come first.
        QTimer::singleShot(1, this, [this] {
            basePending_ = false;
            if (!baseValid_) {
                renderBase();
                update();
            }
        });
    }
    if (basePending_) {
        painter.fillRect(rect(), QColor::fromRgb(mapColours::sea));
    } else {
        if (!baseValid_)
            renderBase();
        painter.drawImage(QPointF(0, 0), base_);
    }
    paintStations(painter, area);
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

void MapCanvas::paintStations(QPainter& painter, const QRect& area)
{
    Q_UNUSED(area);
    const double pixel = 1 / view_.worldPixels();
    visible_.clear();
    stations_.index().query(around(view_.visible(), (symbolHalf + 2) * pixel), visible_);
    const double now = clock_.nowUtc();
    drawnStations_ = int(visible_.size());

    // One pass reads each station's record once, wherever it lies in memory; the passes below
    // work on this compact list. Importance: the selected and followed stations, then the most
    // recently heard.
    inView_.clear();
    for (int s : visible_) {
        const MapStation& station = stations_.station(s);
        const double rank = s == selected_ ? 2e9 : s == followed_ ? 1e9 : station.heardUtc;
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

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (trailsShown_) {
        movingInView_.clear();
        for (std::size_t i = 0; i < inView_.size(); ++i)
            if (inView_[i].moving)
                movingInView_.push_back(i);
        std::sort(movingInView_.begin(), movingInView_.end(), moreImportantAt);
        // A one-pixel cosmetic pen is drawn line by line; a wider one would go through the
        // stroker and the rasterizer's thread pool, one small job per trail.
        QPen pen(QColor(20, 60, 170, 200), 1);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        std::size_t budget = trailPointBudget;
        double pixels = trailPixelBudget;
        QPolygonF line;
        for (std::size_t i : movingInView_) {
            const MapStation& station = stations_.station(inView_[i].station);
            if (station.trail.size() > budget || pixels <= 0)
                break;
            budget -= station.trail.size();
            line.clear();
            for (const TrailPoint& p : station.trail) {
                const ScreenPoint at = view_.toScreen(p.point);
                if (!line.isEmpty())
                    pixels -= std::fabs(at.x - line.back().x()) + std::fabs(at.y - line.back().y());
                line << QPointF(at.x, at.y);
            }
            painter.setOpacity(inView_[i].faded ? fadedOpacity : 1.0);
            painter.drawPolyline(line);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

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
    symbolsToDraw_.clear();
    for (std::size_t i : drawnSymbols_) {
        const InView& s = inView_[i];
        symbolsToDraw_.push_back(
            {QPointF(std::round(s.x) - symbolHalf, std::round(s.y) - symbolHalf),
             atlas_.cell(stations_.station(s.station).symbol), s.faded});
    }
    const QPixmap& atlas = atlas_.pixmap();
    // Faded symbols below the others; within each, the most recently heard on top.
    for (bool faded : {true, false}) {
        painter.setOpacity(faded ? fadedOpacity : 1.0);
        for (std::size_t i = symbolsToDraw_.size(); i-- > 0;)
            if (symbolsToDraw_[i].faded == faded)
                painter.drawPixmap(symbolsToDraw_[i].topLeft, atlas, symbolsToDraw_[i].cell);
    }
    if (selected_ >= 0 && selected_ < stations_.count()) {
        const ScreenPoint at = view_.toScreen(stations_.station(selected_).point);
        painter.setOpacity(1.0);
        painter.setPen(QPen(QColor(230, 40, 40), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(std::round(at.x) - symbolHalf - 2,
                                std::round(at.y) - symbolHalf - 2, 2 * symbolHalf + 4,
                                2 * symbolHalf + 4));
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
    // Labels of the last paint that this one draws again are taken over; the rest are freed
    // after it, so the cache holds one view's labels however many stations were ever shown.
    std::swap(labels_, previousLabels_);
    labels_.clear();
    painter.setFont(labelFont_);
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
        painter.setOpacity(s.faded ? fadedOpacity : 1.0);
        painter.fillRect(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top),
                         QColor(255, 255, 255, 190));
        painter.setPen(QColor(20, 20, 20));
        painter.drawStaticText(QPointF(left, top), label(s.station));
    }
    previousLabels_.clear();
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
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    if (steps != 0) {
        wheelAngle_ -= steps * 120;
        view_.zoomAbout(steps, {event->position().x(), event->position().y()});
        viewChanged();
    }
    event->accept();
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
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
    viewChanged();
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
    viewChanged();
}
