#pragma once
// Where the bridge publishes: its data folder and the TCP port of its NMEA server. Read from
// the program's settings file, the INI file ~/.config/Harlune/Harlune.conf (the place Qt's
// settings store uses on Linux), section [bridge], keys `folder` and `port`.

#include <cstdint>
#include <string>
#include <string_view>

struct BridgeSettings {
    std::string folder;
    std::uint16_t port = 10110;
};

// Pure: `settingsText` is the file's content (empty when there is none); `defaultFolder` is
// used when the file names none. A port that is not a number from 1 to 65535 gives 10110.
BridgeSettings parseBridgeSettings(std::string_view settingsText, std::string defaultFolder);

// The settings of this user: $XDG_CONFIG_HOME or ~/.config for the file, $XDG_DATA_HOME or
// ~/.local/share, each followed by /Harlune, for the default folder.
BridgeSettings loadBridgeSettings();
