#pragma once
// Where and how the bridge publishes: its data folder, the shortest time between two writes
// of its waypoint file, and the TCP port of its NMEA server. Read from the program's settings
// file, the INI file ~/.config/Harlune/Harlune.conf (the place Qt's settings store uses on
// Linux), section [bridge], keys `folder`, `publish_interval_ms` and `port`.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BridgeSettings {
    std::string folder;
    std::chrono::milliseconds publishInterval{1000};
    std::uint16_t port = 10110;
};

// A stored value the bridge cannot use, and the text of what it uses instead.
struct UnusableBridgeSetting {
    std::string key;
    std::string stored;
    std::string usedInstead;
};

// Pure: `settingsText` is the file's content (empty when there is none); `defaultFolder` is
// used when the file names none. A port that is not a number from 1 to 65535 gives 10110; an
// interval that is not a number of milliseconds from 1 to 3600000 gives 1000. Such values are
// added to `unusable` when it is given, so that the program can say so.
BridgeSettings parseBridgeSettings(std::string_view settingsText, std::string defaultFolder,
                                   std::vector<UnusableBridgeSetting>* unusable = nullptr);

// The settings of this user: $XDG_CONFIG_HOME or ~/.config for the file, $XDG_DATA_HOME or
// ~/.local/share, each followed by /Harlune, for the default folder.
BridgeSettings loadBridgeSettings();
