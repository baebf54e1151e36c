/*
 * Converts the map's settings between their stored texts and a MapSettings value, through
 * callbacks, so nothing here depends on where the texts are kept. Reading starts from a
 * default-constructed MapSettings and replaces a member only when its text passes the check, so a
 * missing or bad text leaves the default in place. Bad texts go to the report callback with what
 * is used instead. The view and the home point are groups: they are taken whole or not at all, and
 * are written only when present. Reading and writing must use the same keys.
 */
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
    // from_chars stops at the first character that does not fit, so the end test refuses "12px".
    // It also accepts "inf" and "nan", which would otherwise slip through as numbers.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Reads the texts of the map section, telling of each stored one that is not used.
class Checked {
public:
    Checked(const MapSettings::Read& read, const MapSettings::Report& report)
        : read_(read),
          report_(report)
    { }

    std::string text(const char* key, const std::string& fallback = "") const
    {
        return read_(key, fallback);
    }

    int whole(const char* key, int fallback, int low, int high) const
    {
        const std::string stored = text(key);
        const std::optional<double> value = number(stored);
        // The range is tested before rounding. As the limits are whole, rounding cannot leave
        // them: with 200 as the lowest width "200.4" gives 200, while "199.6" is refused although
        // it would round to 200.
        if (value && *value >= low && *value <= high)
            return static_cast<int>(std::round(*value));
        unusable(key, stored, numberText(fallback));
        return fallback;
    }

    bool flag(const char* key, bool fallback) const
    {
        const std::string stored = text(key);
        // Only these exact spellings count; "True" or "yes" falls through to the fallback and is
        // reported.
        if (stored == "1" || stored == "true")
            return true;
        if (stored == "0" || stored == "false")
            return false;
        unusable(key, stored, fallback ? "1" : "0");
        return fallback;
    }

    void unusable(const char* key, const std::string& stored, const std::string& used) const
    {
        // An empty text means nothing usable was stored, which is no error and stays silent. An
        // empty report callback is allowed and simply switches the reports off.
        if (!stored.empty() && report_)
            report_(key, stored, used);
    }

private:
    // References, not copies: a Checked must not outlive the callbacks it was made from. It is
    // used only inside read(), whose parameters they are.
    const MapSettings::Read& read_;
    const MapSettings::Report& report_;
};

}  // namespace

MapSettings MapSettings::read(const Read& read, const Report& report)
{
    const Checked checked(read, report);
    MapSettings s;
    s.width = checked.whole("width", s.width, 200, 10000);
    s.height = checked.whole("height", s.height, 150, 10000);
    const std::string latitudeText = checked.text("latitude");
    const std::string longitudeText = checked.text("longitude");
    const std::optional<double> latitude = number(latitudeText);
    const std::optional<double> longitude = number(longitudeText);
    const std::optional<double> zoom = number(checked.text("zoom"));
    // The optionals are tested before they are dereferenced. For zoom it is enough here that the
    // text is a number; its range is checked below.
    if (latitude && longitude && zoom && std::fabs(*latitude) <= 90 &&
        std::fabs(*longitude) <= 180) {
        s.hasView = true;
        s.centreLatitude = *latitude;
        s.centreLongitude = *longitude;
        // Read a second time for its range: a zoom of "-1" is reported and replaced by the
        // default, while the centre is kept.
        s.zoom = checked.whole("zoom", s.zoom, 0, webMercator::maxZoom);
    } else {
        // Each coordinate is judged by itself, so latitude "95" with longitude "10" reports the
        // latitude alone. A missing coordinate arrives as empty text and is passed over by
        // unusable().
        if (!latitude || std::fabs(*latitude) > 90)
            checked.unusable("latitude", latitudeText, "the whole world");
        if (!longitude || std::fabs(*longitude) > 180)
            checked.unusable("longitude", longitudeText, "the whole world");
    }
    s.open = checked.flag("open", s.open);
    s.tiles = checked.text("tiles", std::string(defaultTileTemplate));
    // An empty template counts as unset and gives the default, without a report; write() treats it
    // the same way.
    if (s.tiles.empty())
        s.tiles = defaultTileTemplate;
    s.onlineTiles = checked.flag("online", s.onlineTiles);
    s.cacheMegabytes = checked.whole("cache", s.cacheMegabytes, 1, 100000);
    s.trails = checked.flag("trails", s.trails);
    // The upper limit is one week in minutes, 10080.
    s.trailMinutes = checked.whole("trailMinutes", s.trailMinutes, 1, 7 * 24 * 60);
    s.trailPoints = checked.whole("trailPoints", s.trailPoints, 2, 1000);
    s.fadeMinutes = checked.whole("fade", s.fadeMinutes, 1, 7 * 24 * 60);
    s.listShown = checked.flag("list", s.listShown);
    s.listWidth = checked.whole("listWidth", s.listWidth, 120, 2000);
    const std::string homeLatitudeText = checked.text("homeLatitude");
    const std::string homeLongitudeText = checked.text("homeLongitude");
    const std::optional<double> homeLatitude = number(homeLatitudeText);
    const std::optional<double> homeLongitude = number(homeLongitudeText);
    // One coordinate without the other makes no home point, and hasHome then keeps its default.
    if (homeLatitude && homeLongitude && std::fabs(*homeLatitude) <= 90 &&
        std::fabs(*homeLongitude) <= 180) {
        s.hasHome = true;
        s.homeLatitude = *homeLatitude;
        s.homeLongitude = *homeLongitude;
    } else {
        if (!homeLatitude || std::fabs(*homeLatitude) > 90)
            checked.unusable("homeLatitude", homeLatitudeText, "no home point");
        if (!homeLongitude || std::fabs(*homeLongitude) > 180)
            checked.unusable("homeLongitude", homeLongitudeText, "no home point");
    }
    return s;
}

void MapSettings::write(const Write& write) const
{
    write("width", numberText(width));
    write("height", numberText(height));
    // Without a view the three keys are not passed to the callback at all, so the member values
    // are not stored as if the user had a view.
    if (hasView) {
        write("latitude", numberText(centreLatitude));
        write("longitude", numberText(centreLongitude));
        write("zoom", numberText(zoom));
    }
    // Flags are written in the short form that flag() accepts.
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
