#include "map/MapLayout.h"

#include "map/MapStations.h"

#include <algorithm>
#include <cmath>

namespace {

webMercator::UnitRect around(const webMercator::UnitRect& rect, double by)
{
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

}  // namespace

void MapLayoutFinder::layOut(const MapStations& stations, const MapViewport& view,
                             const MapLayoutOptions& options, MapLayout& layout)
{
    constexpr double symbolHalf = MapLayoutOptions::symbolHalf;
    layout.trails.clear();
    layout.symbols.clear();
    layout.labels.clear();
    layout.hasSelection = false;
    layout.selection = {};
    const double pixel = 1 / view.worldPixels();
    visible_.clear();
    stations.index().query(around(view.visible(), (symbolHalf + 2) * pixel), visible_);
    layout.stationsInView = int(visible_.size());

    // One pass reads each station's record once, wherever it lies in memory; the passes below
    // work on this compact list. Importance: the selected and followed stations, then the most
    // recently heard.
    inView_.clear();
    for (int s : visible_) {
        const MapStation& station = stations.station(s);
        const double rank = s == options.selected   ? 2e9
                            : s == options.followed ? 1e9
                                                    : station.heardUtc;
        const ScreenPoint at = view.toScreen(station.point);
        inView_.push_back(
            {-rank, s, at.x, at.y, station.isMoving(), stations.isFaded(s, options.nowUtc)});
    }
    // Ties go to the lower id, so every pass below sees one and the same order.
    const auto moreImportantAt = [this](std::size_t a, std::size_t b) {
        const InView& x = inView_[a];
        const InView& y = inView_[b];
        return x.key < y.key || (x.key == y.key && x.station < y.station);
    };

    if (options.trails)
        layOutTrails(stations, view, layout);

    // A symbol whose middle falls into a patch of the screen where a more important one lies
    // would be drawn under it: only the most important of each patch is drawn, so a crowded
    // view draws at most one symbol a patch.
    constexpr int patch = MapLayoutOptions::symbolPatch;
    const int columns = view.width() / patch + 3;
    const int rows = view.height() / patch + 3;
    patchHolder_.assign(std::size_t(columns) * std::size_t(rows), noStation);
    for (std::size_t i = 0; i < inView_.size(); ++i) {
        const int column = std::clamp(int(std::floor(inView_[i].x / patch)) + 1, 0, columns - 1);
        const int row = std::clamp(int(std::floor(inView_[i].y / patch)) + 1, 0, rows - 1);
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
        layout.symbols.push_back({{std::round(s.x) - symbolHalf, std::round(s.y) - symbolHalf},
                                  stations.station(s.station).symbol,
                                  s.station,
                                  s.faded});
    }
    if (options.selected >= 0 && options.selected < stations.count()) {
        const ScreenPoint at = view.toScreen(stations.station(options.selected).point);
        layout.hasSelection = true;
        layout.selection = {std::round(at.x) - symbolHalf - 2, std::round(at.y) - symbolHalf - 2,
                            std::round(at.x) + symbolHalf + 2, std::round(at.y) + symbolHalf + 2};
    }

    // Labels are offered to the placer in order of importance, the most important first; only
    // the candidates are put in order, not every station in view.
    const std::size_t offered = std::min(inView_.size(), MapLayoutOptions::labelCandidates);
    labelOrder_.resize(inView_.size());
    for (std::size_t i = 0; i < inView_.size(); ++i)
        labelOrder_[i] = i;
    const auto candidatesEnd = labelOrder_.begin() + std::ptrdiff_t(offered);
    std::nth_element(labelOrder_.begin(), candidatesEnd, labelOrder_.end(), moreImportantAt);
    std::sort(labelOrder_.begin(), candidatesEnd, moreImportantAt);
    placer_.clear();
    for (std::size_t i = 0; i < offered; ++i) {
        const InView& s = inView_[labelOrder_[i]];
        const double width = options.labelWidth ? options.labelWidth(s.station) : 0;
        if (width <= 0)
            continue;
        const double left = std::round(s.x) + symbolHalf + MapLayoutOptions::labelGap;
        const double top = std::round(s.y) - options.textHeight / 2;
        const ScreenRect box{left - 1, top, left + width + 1, top + options.textHeight};
        if (!placer_.place(box))
            continue;
        layout.labels.push_back({box, {left, top}, s.station, s.faded});
    }
}

void MapLayoutFinder::layOutTrails(const MapStations& stations, const MapViewport& view,
                                   MapLayout& layout)
{
    movingInView_.clear();
    for (std::size_t i = 0; i < inView_.size(); ++i)
        if (inView_[i].moving)
            movingInView_.push_back(i);
    std::sort(movingInView_.begin(), movingInView_.end(), [this](std::size_t a, std::size_t b) {
        const InView& x = inView_[a];
        const InView& y = inView_[b];
        return x.key < y.key || (x.key == y.key && x.station < y.station);
    });
    std::size_t budget = MapLayoutOptions::trailPointBudget;
    double pixels = MapLayoutOptions::trailPixelBudget;
    for (std::size_t i : movingInView_) {
        const MapStation& station = stations.station(inView_[i].station);
        if (station.trail.size() > budget || pixels <= 0)
            break;
        budget -= station.trail.size();
        LaidOutTrail& trail = layout.trails.emplace_back();
        trail.station = inView_[i].station;
        trail.faded = inView_[i].faded;
        // From the station's place back along its trail, each point reached the short way
        // from the one after it: a trail across 180 degrees stays in one piece.
        ScreenPoint next = view.toScreen(station.point);
        webMercator::UnitPoint nextPoint = station.point;
        trailPoints_.clear();
        for (auto p = station.trail.rbegin(); p != station.trail.rend(); ++p) {
            next = view.toScreenFrom(p->point, nextPoint, next);
            nextPoint = p->point;
            trailPoints_.push_back(next);
        }
        trail.line.assign(trailPoints_.rbegin(), trailPoints_.rend());
        ScreenRect box{trail.line.front().x, trail.line.front().y, trail.line.front().x,
                       trail.line.front().y};
        for (std::size_t k = 1; k < trail.line.size(); ++k) {
            const ScreenPoint& at = trail.line[k];
            const ScreenPoint& before = trail.line[k - 1];
            pixels -= std::fabs(at.x - before.x) + std::fabs(at.y - before.y);
            box = {std::min(box.left, at.x), std::min(box.top, at.y), std::max(box.right, at.x),
                   std::max(box.bottom, at.y)};
        }
        // The pen's width and its antialiased edge on either side.
        trail.box = {box.left - 2, box.top - 2, box.right + 2, box.bottom + 2};
    }
}
