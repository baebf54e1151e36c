#pragma once
// The map's own picture of the stations, kept beside the station table: for every table row
// with a position, its place in the projection, its APRS symbol (from the last decode that
// carried one, Mic-E's included), when it was last heard and its recent trail. It is told of each
// row the table writes and collects what changed, so the window can repaint in batches.

#include "intake/StationRecord.h"
#include "map/SpatialIndex.h"
#include "map/StationSymbol.h"
#include "map/WebMercator.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class StationTable;
struct PacketFields;

struct TrailPoint {
    webMercator::UnitPoint point;
    double heardUtc = 0;  // day number
};

struct MapStation {
    StationId id = 0;  // the table's id of the station
    std::string name;  // as the table last wrote it
    double latitude = 0;
    double longitude = 0;
    webMercator::UnitPoint point;
    StationSymbol symbol;
    double heardUtc = 0;  // day number, UTC
    // Oldest first; the last point is the current position.
    std::vector<TrailPoint> trail;
    // Written last from an object or item report rather than a station's own position.
    bool isObject = false;
    // What the station last said with a position: its comment as received, bytes from the
    // air (shown as plain text only). A report without one leaves the last one standing.
    std::string comment;
    // age() found it silent for the fade age: drawn faded, its trail cut to its position.
    bool fadeNoted = false;
    // The table's record says it was seen at two places or with a speed.
    bool hasMoved = false;
    // The table's refill that last wrote it: a new one starts the trail and symbol anew.
    std::uint64_t refill = 0;

    // Moving by its history, or by the trail it left: a fade or a seek that cut the trail
    // leaves a moving station moving.
    bool isMoving() const { return hasMoved || trail.size() >= 2; }
};

class MapStations {
public:
    static constexpr double defaultFadeAfterDays = 30.0 / 1440;
    // A trail keeps the points of the last hour, at most a hundred: with its vector never
    // holding room for more, the trails of 30,000 stations stay within
    // 30,000 * 100 * sizeof(TrailPoint) = 72 MB however long the program runs.
    static constexpr double defaultTrailDays = 1.0 / 24;
    static constexpr std::size_t defaultTrailPoints = 100;
    static constexpr std::size_t minTrailPoints = 2;
    static constexpr std::size_t maxTrailPoints = 1000;
    // Past this many changed stations in one batch the window repaints everything anyway.
    static constexpr std::size_t changeListLimit = 2000;

    // After the table wrote `row` from a decode whose results are `fields`.
    void stationWritten(const StationTable& table, int row, const PacketFields& fields);

    // Forgets every station; the next batch repaints everything.
    void clear();
    // Forgets the stations of these names (compared without regard to ASCII case). The last
    // station takes a removed one's index, so a removal renumbers one station, not all after
    // it, and the next batch repaints only where the two were drawn.
    void remove(const std::vector<std::string>& names);

    int count() const { return static_cast<int>(stations_.size()); }
    const MapStation& station(int index) const { return stations_[std::size_t(index)]; }
    // The station of that name, compared without regard to ASCII case; -1 when none.
    int find(std::string_view name) const;
    // The station with the table's id `id`; -1 when none. Indices move when stations are
    // removed (the last takes the removed one's) or the map is rebuilt; ids do not.
    int indexOf(StationId id) const;
    const SpatialIndex& index() const;
    // After the table's refill: the stations it wrote are placed in the spatial index in one
    // pass (while it runs they are not, each being written once or twice anyway).
    void refillEnded();

    // How long a station stays unheard before it is drawn faded.
    void setFadeAfter(double days) { fadeAfterDays_ = days; }
    double fadeAfter() const { return fadeAfterDays_; }
    bool isFaded(int index, double nowUtc) const;
    // How long and how many points a trail keeps; the trails held are cut to it at once.
    // Points are taken into [minTrailPoints, maxTrailPoints].
    void setTrailBounds(double days, std::size_t points);
    double trailDays() const { return trailDays_; }
    std::size_t trailPoints() const { return trailPoints_; }
    // What the trails hold now: their points, and the bytes their vectors keep room for.
    std::size_t trailPointCount() const;
    std::size_t trailBytes() const;
    // Time passed without a packet: stations that became silent for the fade age since the
    // last call are noted as changed (to be drawn faded) and their trails cut to their
    // position. Returns how many. Trail points older than the trail time go as well.
    int age(double nowUtc);
    // The smallest rectangle holding every station, the short way round: its right may lie
    // above 1 when the stations straddle 180 degrees. Empty when there are none.
    std::optional<webMercator::UnitRect> bounds() const;

    // A change is noted by index. A removal notes the removed station's index (that station's
    // place as `before`, `removed` set; the last station now stands there) and the last index,
    // which then holds no station: it may lie at or past count().
    struct Change {
        int station = 0;
        webMercator::UnitPoint before;  // where it was drawn before this batch
        bool added = false;
        bool removed = false;  // the station drawn under this index before left the map
    };
    struct Changes {
        std::vector<Change> stations;
        bool many = false;  // more than changeListLimit: the list was given up
        bool any() const { return many || !stations.empty(); }
    };
    // What changed since the last call; each station once, with its place before the first change.
    Changes takeChanges();
    bool hasChanges() const { return changes_.any(); }

    // Called after every change, at most once per batch until takeChanges.
    std::function<void()> changed;

private:
    void noteChange(int index, webMercator::UnitPoint before, bool added, bool removed = false);
    void removeAt(int index);
    // Drops the points before `oldestUtc` and those beyond the count; false when none went.
    bool cutTrail(std::vector<TrailPoint>& trail, double oldestUtc) const;
    void placeAll() const;

    // Growing never moves the stations already there (no pause to move them all at once).
    std::deque<MapStation> stations_;
    std::unordered_map<std::string, int> byName_;
    std::unordered_map<StationId, int> byId_;
    mutable SpatialIndex index_;
    mutable bool indexStale_ = false;
    Changes changes_;
    // For each index, where its entry stands in changes_.stations, plus one; 0 when none.
    std::vector<std::uint32_t> changeNoted_;
    double fadeAfterDays_ = defaultFadeAfterDays;
    double trailDays_ = defaultTrailDays;
    std::size_t trailPoints_ = defaultTrailPoints;
};
