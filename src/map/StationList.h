#pragma once
// What the map window's list of stations shows and which stations it holds: the kind of each
// station, its age as a short text, its distance and bearing from the home point, and the
// filters (a callsign search with wildcards, kinds, heard within a time).

#include "intake/StationRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MapStations;
struct MapStation;

const char* kindText(StationKind kind);
// Objects by their report; weather by the weather symbol; moving when its history says so.
StationKind kindOf(const MapStation& station);

// Case-insensitive; '*' stands for any run of characters and '?' for one. A pattern without
// wildcards matches anywhere in the name; one with wildcards matches the whole name.
bool callsignMatches(std::string_view pattern, std::string_view name);

// "12 s", "3 min", "5 h", "2 d": how long ago, in the largest unit that is at least 1, below
// two of the next (90 minutes show as "90 min").
std::string ageText(double days);

struct StationListFilter {
    std::string search;  // empty: every callsign
    bool moving = true;
    bool fixed = true;
    bool weather = true;
    bool objects = true;         // objects and items
    double heardWithinDays = 0;  // 0: whenever heard
};

// Whether the filter lets that station through.
bool stationPasses(const MapStation& station, const StationListFilter& filter, double nowUtc);
// The stations the filter lets through, by index, in index order.
std::vector<int> selectStations(const MapStations& stations, const StationListFilter& filter,
                                double nowUtc);
