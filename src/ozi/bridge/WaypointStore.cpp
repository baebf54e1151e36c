#include "WaypointStore.h"

#include <algorithm>
#include <cmath>

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    const auto fold = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace

int WaypointStore::create(Waypoint waypoint)
{
    if (!std::isfinite(waypoint.latitude) || !std::isfinite(waypoint.longitude) ||
        std::fabs(waypoint.latitude) > 90 || std::fabs(waypoint.longitude) > 180)
        return -1;
    // GPX longitudes run from -180 up to, not including, 180.
    if (waypoint.longitude == 180)
        waypoint.longitude = -180;
    remove(waypoint.name);
    int number = 1;
    auto position = waypoints_.begin();
    while (position != waypoints_.end() && position->number == number) {
        ++number;
        ++position;
    }
    waypoint.number = number;
    waypoints_.insert(position, std::move(waypoint));
    return number;
}

bool WaypointStore::remove(std::string_view name)
{
    const auto found = std::find_if(waypoints_.begin(), waypoints_.end(),
                                    [&](const Waypoint& w) { return sameName(w.name, name); });
    if (found == waypoints_.end())
        return false;
    waypoints_.erase(found);
    return true;
}
