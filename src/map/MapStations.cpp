/*
 * Turns table rows into map stations and keeps five things in step: the station list, the lookups
 * by name and by id, the spatial index, and the batch of changes. A station's index in the list is
 * its key in all of them, so whatever renumbers a station must update them together.
 * stationWritten() fills stations in, remove() and age() take them out or fade them, and
 * noteChange() collects what they touched until takeChanges() hands the batch over. During a table
 * refill the spatial index is merely marked stale, then rebuilt in one pass by refillEnded() or by
 * the first call of index().
 */
#include "map/MapStations.h"

#include "aprs/Decoder.h"
#include "aprs/PacketFields.h"
#include "intake/StationTable.h"

#include <algorithm>

namespace {

// `foldedName` must be folded already: just the characters of `name` are folded here, which
// compares the two without building a folded copy.
bool namedAs(std::string_view name, std::string_view foldedName)
{
    return name.size() == foldedName.size() &&
           std::equal(name.begin(), name.end(), foldedName.begin(), [](char a, char b) {
               return foldedStationChar(a) == static_cast<unsigned char>(b);
           });
}

}  // namespace

void MapStations::stationWritten(const StationTable& table, int row, const PacketFields& fields)
{
    // Table rows count from 1, the map's indices from 0.
    if (row < 1 || row > table.rowCount())
        return;
    const StationRecord& record = table.record(row);
    const double latitude = record.latitude;
    const double longitude = record.longitude;
    const double heard = record.heardUtc;
    const webMercator::UnitPoint point = webMercator::toUnit(latitude, longitude);

    // The map's stations usually stand in the table's order (both grow as stations are first
    // heard): the station at the row's own place, when its name matches, is the one the name
    // finds, names being unique on the map.
    int index = row - 1;
    bool added = false;
    // A match here saves the lookup by name. After a removal, or when the two orders differ for
    // another reason, the name decides.
    if (std::size_t(index) >= stations_.size() ||
        !namedAs(stations_[std::size_t(index)].name, record.foldedName)) {
        // count() is the index the new station is about to get: with 5 stations a new name maps to
        // 5, the place emplace_back() then fills. A known name keeps its index and nothing is
        // inserted.
        const auto found = byName_.try_emplace(record.foldedName, count());
        index = found.first->second;
        added = found.second;
        if (added)
            stations_.emplace_back();
    }
    MapStation& station = stations_[std::size_t(index)];
    // A new station was drawn nowhere yet, so its first place serves as the one before.
    const webMercator::UnitPoint before = added ? point : station.point;
    // The same name can come back under another id; the old id must go, or indexOf() would still
    // find the station by it.
    if (station.id != record.id) {
        byId_.erase(station.id);
        station.id = record.id;
        byId_[record.id] = index;
    }
    if (!added && station.refill != record.refill) {
        // The table was written again from a list of lines: what came before is forgotten.
        station.trail.clear();
        station.symbol = StationSymbol{};
    }
    station.refill = record.refill;
    station.name = record.name;
    station.hasMoved = record.hasMoved;
    station.latitude = latitude;
    station.longitude = longitude;
    station.point = point;
    station.heardUtc = heard;
    // Heard again, so age() can note the next silence as a new fade.
    station.fadeNoted = false;
    station.isObject = fields.dataTypeName == "Object" || fields.isItem;
    if (!fields.comment.empty())
        station.comment = fields.comment;
    // The packet's own symbol goes first, Mic-E's second; with neither, the symbol known so far
    // stays.
    auto symbol = stationSymbolFrom(fields.symbolTable, fields.symbolCode);
    if (!symbol)
        symbol = stationSymbolFrom(fields.micESymbolTable, fields.micESymbolCode);
    if (symbol)
        station.symbol = *symbol;

    std::vector<TrailPoint>& trail = station.trail;
    // A station heard again at the same place just gets a newer time on its last point, so a fixed
    // station's trail stays at one point. With a limit of 100, a trail with room for 64 that is
    // full asks for 100, not 128; one holding 100 drops its oldest, leaving 99 before the push.
    if (trail.empty() || trail.back().point.x != point.x || trail.back().point.y != point.y) {
        // Room grows as a vector's does but never beyond the point limit, so a full trail
        // holds no spare room; older points are dropped below before the next one comes.
        if (trail.size() == trail.capacity() && trail.size() < trailPoints_)
            trail.reserve(std::min(trailPoints_, std::max<std::size_t>(1, 2 * trail.capacity())));
        else if (trail.size() >= trailPoints_)
            trail.erase(trail.begin(), trail.end() - std::ptrdiff_t(trailPoints_ - 1));
        trail.push_back({point, heard});
    } else {
        trail.back().heardUtc = heard;
    }
    // Age is measured from this packet's time, not from the clock, so a row with an old time still
    // keeps the trail that led up to it.
    cutTrail(trail, heard - trailDays_);

    // Once stale, the index takes no single placements: placeAll() will read the positions of all
    // stations anyway.
    if (table.refilling())
        indexStale_ = true;
    else if (!indexStale_)
        index_.place(index, point);
    // Comes last because it may call `changed`, which should find the station complete.
    noteChange(index, before, added);
}

void MapStations::noteChange(int index, webMercator::UnitPoint before, bool added, bool removed)
{
    const auto slot = std::size_t(index);
    // Must be read before anything is noted: `changed` is called just when the batch goes from
    // empty to not empty.
    const bool first = !changes_.any();
    if (!changes_.many) {
        if (slot >= changeNoted_.size())
            changeNoted_.resize(slot + 1, 0);
        // The first entry for an index wins, so `before` stays where the station was last drawn,
        // however often it moves within the batch.
        if (changeNoted_[slot] == 0) {
            changes_.stations.push_back({index, before, added, removed});
            changeNoted_[slot] = std::uint32_t(changes_.stations.size());
            // The 2001st entry gives the list up. The marks are zeroed with it, since they point
            // into the list.
            if (changes_.stations.size() > changeListLimit) {
                changes_.many = true;
                changes_.stations.clear();
                changes_.stations.shrink_to_fit();
                changeNoted_.assign(changeNoted_.size(), 0);
            }
        } else if (removed) {
            // Noted before in this batch: its place then still stands, the removal is added.
            changes_.stations[changeNoted_[slot] - 1].removed = true;
        }
    }
    if (first && changed)
        changed();
}

MapStations::Changes MapStations::takeChanges()
{
    // Clears the marks of the listed stations alone, so the cost follows the batch and not the
    // map. After an overflow the list is empty and the marks are zero already.
    for (const Change& change : changes_.stations)
        changeNoted_[std::size_t(change.station)] = 0;
    Changes taken = std::move(changes_);
    // A move leaves `many` as it was; without this reset an overflowed batch would look pending
    // for good and `changed` would not be called again.
    changes_ = {};
    return taken;
}

void MapStations::placeAll() const
{
    std::vector<webMercator::UnitPoint> points;
    points.reserve(stations_.size());
    // The points go in list order, so a point's position equals its station's index.
    for (const MapStation& station : stations_)
        points.push_back(station.point);
    index_.assign(points);
    indexStale_ = false;
}

void MapStations::refillEnded()
{
    if (indexStale_)
        placeAll();
}

const SpatialIndex& MapStations::index() const
{
    if (indexStale_)
        placeAll();
    return index_;
}

int MapStations::find(std::string_view name) const
{
    const auto found = byName_.find(foldedStationName(name));
    return found == byName_.end() ? -1 : found->second;
}

int MapStations::indexOf(StationId id) const
{
    const auto found = byId_.find(id);
    return found == byId_.end() ? -1 : found->second;
}

// Worked out from the time alone, whether or not age() has run. The limit itself does not count:
// at the default, exactly 30 minutes of silence is not yet faded.
bool MapStations::isFaded(int index, double nowUtc) const
{
    return nowUtc - station(index).heardUtc > fadeAfterDays_;
}

bool MapStations::cutTrail(std::vector<TrailPoint>& trail, double oldestUtc) const
{
    // The last point is the station's place: it stays whatever its age.
    const auto keptFrom =
        std::find_if(trail.begin(), trail.end() - (trail.empty() ? 0 : 1),
                     [&](const TrailPoint& p) { return p.heardUtc >= oldestUtc; });
    std::ptrdiff_t drop = keptFrom - trail.begin();
    // Age cuts first, then the count. With 120 points, a limit of 100 and 5 too old, 115 would
    // remain, so the drop becomes 20. The search relies on the points standing oldest first.
    if (trail.size() - std::size_t(drop) > trailPoints_)
        drop = std::ptrdiff_t(trail.size() - trailPoints_);
    if (drop == 0)
        return false;
    trail.erase(trail.begin(), trail.begin() + drop);
    // A trail that shrank far gives its room back.
    if (trail.capacity() > 4 && trail.size() <= trail.capacity() / 4)
        trail.shrink_to_fit();
    return true;
}

void MapStations::setTrailBounds(double days, std::size_t points)
{
    trailDays_ = days;
    trailPoints_ = std::clamp(points, minTrailPoints, maxTrailPoints);
    for (std::size_t i = 0; i < stations_.size(); ++i) {
        MapStation& station = stations_[i];
        // Measured from the station's own last packet, as no current time is given; age() later
        // cuts by the clock.
        const bool cut = cutTrail(station.trail, station.heardUtc - trailDays_);
        // A lower limit can leave too much room even where no point was dropped.
        if (station.trail.capacity() > trailPoints_)
            station.trail.shrink_to_fit();
        if (cut)
            noteChange(int(i), station.point, false);
    }
}

std::size_t MapStations::trailPointCount() const
{
    std::size_t points = 0;
    for (const MapStation& station : stations_)
        points += station.trail.size();
    return points;
}

std::size_t MapStations::trailBytes() const
{
    std::size_t bytes = 0;
    for (const MapStation& station : stations_)
        bytes += station.trail.capacity() * sizeof(TrailPoint);
    return bytes;
}

int MapStations::age(double nowUtc)
{
    int faded = 0;
    for (std::size_t i = 0; i < stations_.size(); ++i) {
        MapStation& station = stations_[i];
        // Stations still heard, and those whose fade was noted before, merely lose points that are
        // too old. The flag makes a silence count once, not at each call.
        if (station.fadeNoted || nowUtc - station.heardUtc <= fadeAfterDays_) {
            if (cutTrail(station.trail, nowUtc - trailDays_))
                noteChange(int(i), station.point, false);
            continue;
        }
        station.fadeNoted = true;
        if (station.trail.size() > 1) {
            station.trail.erase(station.trail.begin(), station.trail.end() - 1);
            station.trail.shrink_to_fit();
        }
        noteChange(int(i), station.point, false);
        ++faded;
    }
    return faded;
}

std::optional<webMercator::UnitRect> MapStations::bounds() const
{
    if (stations_.empty())
        return std::nullopt;
    std::vector<double> xs;
    xs.reserve(stations_.size());
    webMercator::UnitRect rect{0, stations_.front().point.y, 0, stations_.front().point.y};
    for (const MapStation& s : stations_) {
        xs.push_back(s.point.x);
        rect.top = std::min(rect.top, s.point.y);
        rect.bottom = std::max(rect.bottom, s.point.y);
    }
    // The widest gap between stations east to west, the one across 180 degrees included, is
    // what the span leaves out: stations on both sides of the seam span a few degrees.
    std::sort(xs.begin(), xs.end());
    // Starts with the gap across the seam. For x of 0.01 and 0.99 it is 0.02; the inner gap of
    // 0.98 is wider, so left becomes 0.99 and right 1.01, a span of 0.02. A single station gives a
    // span of 0.
    double gap = xs.front() + 1 - xs.back();
    rect.left = xs.front();
    rect.right = xs.back();
    for (std::size_t i = 1; i < xs.size(); ++i)
        if (xs[i] - xs[i - 1] > gap) {
            gap = xs[i] - xs[i - 1];
            rect.left = xs[i];
            rect.right = xs[i - 1] + 1;
        }
    return rect;
}

void MapStations::clear()
{
    const bool first = !changes_.any();
    stations_.clear();
    byName_.clear();
    byId_.clear();
    index_ = SpatialIndex();
    indexStale_ = false;
    changeNoted_.clear();
    changes_ = {};
    // Indices noted earlier mean nothing now, so the batch asks for a full repaint instead of a
    // list.
    changes_.many = true;
    if (first && changed)
        changed();
}

void MapStations::remove(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (const int index = find(name); index >= 0)
            removeAt(index);
}

void MapStations::removeAt(int index)
{
    const auto slot = std::size_t(index);
    const std::size_t last = stations_.size() - 1;
    MapStation& gone = stations_[slot];
    // The lookups are cleared while `gone` still holds the removed station; after the move below
    // the same reference names the one that took its place.
    byName_.erase(foldedStationName(gone.name));
    byId_.erase(gone.id);
    noteChange(index, gone.point, false, true);
    // With 5 stations and index 1 removed, station 4 moves to 1 and both indices are noted.
    // Removing the last one needs no move.
    if (slot != last) {
        // The last station moves into the place left, under the same id and name.
        noteChange(int(last), stations_[last].point, false);
        gone = std::move(stations_[last]);
        byName_[foldedStationName(gone.name)] = index;
        byId_[gone.id] = index;
        if (!indexStale_)
            index_.place(index, gone.point);
    }
    // The index given up is the last one in either case, the removed station's own or the moved
    // one's old place.
    if (!indexStale_)
        index_.remove(int(last));
    stations_.pop_back();
}
