#pragma once
// The settings of the stations kept over time, in the settings store's [stations] section:
// whether the table is kept across restarts, the expiry age, the ignore list and the alerts.

#include <string>

class SettingsStore;

struct StationsSettings {
    static constexpr const char* section = "stations";

    // Write the stations file on exit and every few minutes, restore it at start.
    bool keep = true;
    // Stations not heard for this many hours leave the table; 0 keeps them for ever.
    double expireHours = 24;
    // Callsigns and wildcards, blank-separated.
    std::string ignore;

    bool alertNew = false;
    // Alert for a station within this many kilometres of the home point; 0 is off.
    double alertRadiusKm = 0;
    // Watched callsigns and wildcards, blank-separated.
    std::string watch;
    bool alertDirect = false;
    bool alertsDuringReplay = false;

    // Texts that are missing or not numbers leave the default in place.
    static StationsSettings read(const SettingsStore& store);
    void write(SettingsStore& store) const;
};
