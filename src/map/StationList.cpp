/*
 * Works out a station's kind, age text and whether a filter lets it through, keeping no state.
 * selectStations() asks stationPasses() about each index, which checks the age, then the kind from
 * kindOf(), then the name through callsignMatches(), and stops at the first failure.
 */
#include "map/StationList.h"

#include "base/GreatCircle.h"
#include "base/Wildcard.h"
#include "map/MapStations.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

char folded(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string wholeText(double value, const char* unit)
{
    char buffer[24];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    // to_chars writes no terminating zero, so the length comes from the end pointer it returns.
    return std::string(buffer, result.ptr) + ' ' + unit;
}

}  // namespace

const char* kindText(StationKind kind)
{
    switch (kind) {
    case StationKind::Moving:
        return "moving";
    case StationKind::Fixed:
        return "fixed";
    case StationKind::Weather:
        return "weather";
    case StationKind::Object:
        return "object";
    case StationKind::Item:
        return "item";
    }
    return "fixed";
}

StationKind kindOf(const MapStation& station)
{
    // The order decides: an object with a weather symbol counts as an object, and a moving weather
    // station as weather.
    if (station.isObject)
        return StationKind::Object;
    if (station.symbol.code == '_' || (station.symbol.table == '\\' && station.symbol.code == 'W'))
        return StationKind::Weather;
    if (station.isMoving())
        return StationKind::Moving;
    return StationKind::Fixed;
}

bool callsignMatches(std::string_view pattern, std::string_view name)
{
    if (pattern.empty())
        return true;
    if (pattern.find_first_of("*?") == std::string_view::npos) {
        // Written as a sum because the sizes are unsigned: a difference would wrap for a pattern
        // longer than the name, which here simply finds no match.
        for (std::size_t start = 0; start + pattern.size() <= name.size(); ++start) {
            std::size_t i = 0;
            while (i < pattern.size() && folded(pattern[i]) == folded(name[start + i]))
                ++i;
            if (i == pattern.size())
                return true;
        }
        return false;
    }
    return wildcardMatch(pattern, name);
}

std::string ageText(double days)
{
    const double seconds = std::max(0.0, days * 86400);
    // Each limit is two of the next unit: 119 seconds give "119 s" and 120 give "2 min"; 47 hours
    // stay "47 h" and 48 become "2 d".
    if (seconds < 120)
        return wholeText(std::floor(seconds), "s");
    if (seconds < 2 * 3600)
        return wholeText(std::floor(seconds / 60), "min");
    if (seconds < 2 * 86400)
        return wholeText(std::floor(seconds / 3600), "h");
    return wholeText(std::floor(seconds / 86400), "d");
}

bool stationPasses(const MapStation& station, const StationListFilter& filter, double nowUtc)
{
    // The difference is in days, so a limit of 0.5 keeps the last 12 hours; an age exactly at the
    // limit passes.
    if (filter.heardWithinDays > 0 && nowUtc - station.heardUtc > filter.heardWithinDays)
        return false;
    switch (kindOf(station)) {
    case StationKind::Moving:
        if (!filter.moving)
            return false;
        break;
    case StationKind::Fixed:
        if (!filter.fixed)
            return false;
        break;
    case StationKind::Weather:
        if (!filter.weather)
            return false;
        break;
    case StationKind::Object:
    case StationKind::Item:
        if (!filter.objects)
            return false;
        break;
    }
    return callsignMatches(filter.search, station.name);
}

std::vector<int> selectStations(const MapStations& stations, const StationListFilter& filter,
                                double nowUtc)
{
    std::vector<int> selected;
    for (int i = 0; i < stations.count(); ++i)
        if (stationPasses(stations.station(i), filter, nowUtc))
            selected.push_back(i);
    return selected;
}
