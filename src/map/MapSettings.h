#pragma once
// The map window's settings, kept in the settings store's [map] section as texts: the view
// (size, centre, zoom), whether the window was open, the tile source and cache, trails,
// the fade age, the home point.

#include <functional>
#include <string>

struct MapSettings {
    static constexpr const char* section = "map";

    int width = 1260;  // the map about 900 pixels wide beside the stations list
    int height = 640;
    // False until a view was stored: the window then shows every station.
    bool hasView = false;
    double centreLatitude = 0;
    double centreLongitude = 0;
    int zoom = 2;
    bool open = false;
    std::string tiles;  // URL template
    bool onlineTiles = true;
    int cacheMegabytes = 200;
    bool trails = true;
    // How long a station's trail reaches back, and how many points it keeps at most.
    int trailMinutes = 60;
    int trailPoints = 100;
    // The stations list beside the map: shown, and its width in pixels.
    bool listShown = true;
    int listWidth = 360;
    // Minutes without a packet after which a station is drawn faded and its trail cut.
    int fadeMinutes = 30;
    // The user's home point ("Set home here"): distances, bearings and the radius alert are
    // measured from it. None until the user sets one.
    bool hasHome = false;
    double homeLatitude = 0;
    double homeLongitude = 0;

    using Read =
        std::function<std::string(const std::string& key, const std::string& defaultValue)>;
    using Write = std::function<void(const std::string& key, const std::string& value)>;

    // Told of a stored text that is not used and of what is used instead.
    using Report = std::function<void(const std::string& key, const std::string& stored,
                                      const std::string& usedInstead)>;

    // Texts that are missing, not numbers or out of range leave the default in place; those
    // stored are told to `report`.
    static MapSettings read(const Read& read, const Report& report = {});
    void write(const Write& write) const;
};
