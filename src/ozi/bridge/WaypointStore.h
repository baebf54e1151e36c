#pragma once
// The bridge's waypoints, numbered from 1 (the lowest free number, so that a station that is
// deleted and created again keeps its number) and replaced by name. Names compare without
// regard to ASCII case, as the station table keys its rows.

#include "Gpx.h"

#include <string_view>
#include <vector>

class WaypointStore {
public:
    // Replaces any waypoint of the same name; returns the new waypoint's number, or -1 when
    // a coordinate is not finite or out of range (nothing stored then).
    int create(Waypoint waypoint);
    // True when a waypoint of that name existed.
    bool remove(std::string_view name);
    // In the order of their numbers.
    const std::vector<Waypoint>& waypoints() const { return waypoints_; }

private:
    std::vector<Waypoint> waypoints_;
};
