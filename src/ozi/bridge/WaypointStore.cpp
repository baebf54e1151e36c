/*
 * Checks a waypoint, picks its number and keeps it in that number's slot beside its finished GPX
 * text. The name index, the slots and the heap of free numbers change together: a number is either
 * in the index with an element in its slot, or in the heap with an empty slot. Listing and
 * publishing walk the slots, which gives number order without sorting.
 */
#include "WaypointStore.h"

#include <cmath>
#include <utility>

int WaypointStore::create(Waypoint waypoint)
{
    // NaN makes each comparison false, so the range tests alone would let it pass.
    if (!std::isfinite(waypoint.latitude) || !std::isfinite(waypoint.longitude) ||
        std::fabs(waypoint.latitude) > 90 || std::fabs(waypoint.longitude) > 180)
        return -1;
    // GPX longitudes run from -180 up to, not including, 180.
    if (waypoint.longitude == 180)
        waypoint.longitude = -180;

    // With 1 to 3 in use and 2 then removed, the next new name gets 2 and the one after it 4.
    int number = 0;
    if (const auto existing = numbers_.find(std::string_view(waypoint.name));
        existing != numbers_.end()) {
        number = existing->second;
        // The index keeps the name as it was first given; the waypoint carries the new one.
    } else if (!freeNumbers_.empty()) {
        number = freeNumbers_.top();
        freeNumbers_.pop();
        numbers_.emplace(waypoint.name, number);
    } else {
        slots_.emplace_back();
        number = static_cast<int>(slots_.size());
        numbers_.emplace(waypoint.name, number);
    }
    waypoint.number = number;
    Slot& slot = slots_[static_cast<std::size_t>(number - 1)];
    // A new string replaces the old one, so whoever still holds the former element keeps its text
    // unchanged.
    slot.element = std::make_shared<const std::string>(waypointXml(waypoint));
    slot.waypoint = std::move(waypoint);
    return number;
}

WaypointStore::Element WaypointStore::remove(std::string_view name)
{
    const auto found = numbers_.find(name);
    if (found == numbers_.end())
        return nullptr;
    const int number = found->second;
    numbers_.erase(found);
    freeNumbers_.push(number);
    Slot& slot = slots_[static_cast<std::size_t>(number - 1)];
    slot.waypoint = Waypoint();
    // The null left here marks the slot as free for the listings.
    return std::exchange(slot.element, nullptr);
}

std::vector<Waypoint> WaypointStore::waypoints() const
{
    std::vector<Waypoint> all;
    all.reserve(size());
    for (const Slot& slot : slots_)
        if (slot.element)
            all.push_back(slot.waypoint);
    return all;
}

void WaypointStore::appendElements(std::vector<Element>& elements) const
{
    for (const Slot& slot : slots_)
        if (slot.element)
            elements.push_back(slot.element);
}
