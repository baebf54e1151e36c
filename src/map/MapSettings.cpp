#include "map/MapSettings.h"

#include "base/NumberText.h"
#include "map/TileUrl.h"
#include "map/WebMercator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

std::optional<double> number(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int whole(const std::string& text, int fallback, int low, int high)
{
    const std::optional<double> value = number(text);
    return value ? static_cast<int>(std::clamp(std::round(*value), double(low), double(high)))
                 : fallback;
}

bool flag(const std::string& text, bool fallback)
{
    if (text == "1" || text == "true")
        return true;
    if (text == "0" || text == "false")
        return false;
    return fallback;
}

}  // namespace

MapSettings MapSettings::read(const Read& read)
{
    MapSettings s;
    s.width = whole(read("width", ""), s.width, 200, 10000);
    s.height = whole(read("height", ""), s.height, 150, 10000);
    const std::optional<double> latitude = number(read("latitude", ""));
    const std::optional<double> longitude = number(read("longitude", ""));
    const std::optional<double> zoom = number(read("zoom", ""));
    if (latitude && longitude && zoom && std::fabs(*latitude) <= 90 &&
        std::fabs(*longitude) <= 180) {
        s.hasView = true;
        s.centreLatitude = *latitude;
        s.centreLongitude = *longitude;
        s.zoom = whole(read("zoom", ""), s.zoom, 0, webMercator::maxZoom);
    }
    s.open = flag(read("open", ""), s.open);
    s.tiles = read("tiles", std::string(defaultTileTemplate));
    if (s.tiles.empty())
        s.tiles = defaultTileTemplate;
    s.onlineTiles = flag(read("online", ""), s.onlineTiles);
    s.cacheMegabytes = whole(read("cache", ""), s.cacheMegabytes, 1, 100000);
    s.trails = flag(read("trails", ""), s.trails);
    s.trailMinutes = whole(read("trailMinutes", ""), s.trailMinutes, 1, 7 * 24 * 60);
    s.trailPoints = whole(read("trailPoints", ""), s.trailPoints, 2, 1000);
    s.fadeMinutes = whole(read("fade", ""), s.fadeMinutes, 1, 7 * 24 * 60);
    s.listShown = flag(read("list", ""), s.listShown);
    s.listWidth = whole(read("listWidth", ""), s.listWidth, 120, 2000);
    const std::optional<double> homeLatitude = number(read("homeLatitude", ""));
    const std::optional<double> homeLongitude = number(read("homeLongitude", ""));
    if (homeLatitude && homeLongitude && std::fabs(*homeLatitude) <= 90 &&
        std::fabs(*homeLongitude) <= 180) {
        s.hasHome = true;
        s.homeLatitude = *homeLatitude;
        s.homeLongitude = *homeLongitude;
    }
    return s;
}

void MapSettings::write(const Write& write) const
{
    write("width", numberText(width));
    write("height", numberText(height));
    if (hasView) {
        write("latitude", numberText(centreLatitude));
        write("longitude", numberText(centreLongitude));
        write("zoom", numberText(zoom));
    }
    write("open", open ? "1" : "0");
    write("tiles", tiles.empty() ? std::string(defaultTileTemplate) : tiles);
    write("online", onlineTiles ? "1" : "0");
    write("cache", numberText(cacheMegabytes));
    write("trails", trails ? "1" : "0");
    write("trailMinutes", numberText(trailMinutes));
    write("trailPoints", numberText(trailPoints));
    write("fade", numberText(fadeMinutes));
    write("list", listShown ? "1" : "0");
    write("listWidth", numberText(listWidth));
    if (hasHome) {
        write("homeLatitude", numberText(homeLatitude));
        write("homeLongitude", numberText(homeLongitude));
    }
}
