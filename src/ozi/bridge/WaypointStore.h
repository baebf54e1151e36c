#pragma once
// The bridge's waypoints, numbered from 1 and replaced by name. A new waypoint takes the
// lowest free number, so a station that is deleted and created again keeps its number; a
// waypoint created under a name that exists replaces it in place and keeps its number.
// Names compare without regard to ASCII case, as the station table keys its rows.
//
// Every operation costs the same however many waypoints there are: names are found through
// a hash index, free numbers come from a heap, and each waypoint's GPX element is built once,
// when it is created, so that a publication only strings the elements together.

#include "Gpx.h"
#include "WaypointName.h"

#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class WaypointStore {
public:
    using Element = std::shared_ptr<const std::string>;

    // Returns the waypoint's number, or -1 when a coordinate is not finite or out of range
    // (nothing stored then).
    int create(Waypoint waypoint);
    // The removed waypoint's GPX element; null when there was no waypoint of that name.
    Element remove(std::string_view name);

    std::size_t size() const { return numbers_.size(); }
    // In the order of their numbers.
    std::vector<Waypoint> waypoints() const;
    // Appends the GPX elements in the order of the waypoints' numbers.
    void appendElements(std::vector<Element>& elements) const;

private:
    struct Slot {
        Waypoint waypoint;
        Element element;
    };
    // Slot n - 1 holds waypoint n; a free number's slot has no element.
    std::vector<Slot> slots_;
    std::unordered_map<std::string, int, FoldedNameHash, FoldedNameEqual> numbers_;
    std::priority_queue<int, std::vector<int>, std::greater<int>> freeNumbers_;
};
