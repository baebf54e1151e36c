/*
 * Turns the [stations] section into a StationsSettings value and back. read() starts from the
 * defaults in the header and passes each one on as the fallback for its key, through the flag and
 * number helpers or directly for the two text lists. write() uses the same keys, so a key renamed
 * on one side alone no longer round-trips.
 */
#include "stations/StationsSettings.h"

#include "base/NumberText.h"
#include "base/SettingsStore.h"

#include <charconv>
#include <cmath>

namespace {

bool readFlag(const SettingsStore& store, const char* key, bool fallback)
{
    const std::string text = store.read(StationsSettings::section, key, fallback ? "1" : "0");
    if (text == "1" || text == "true")
        return true;
    if (text == "0" || text == "false")
        return false;
    // An empty text takes the fallback silently; anything else, such as "yes" or "TRUE", is
    // reported too.
    if (!text.empty())
        store.reportUnusable(StationsSettings::section, key, text, fallback ? "1" : "0");
    return fallback;
}

double readNumber(const SettingsStore& store, const char* key, double fallback)
{
    const std::string text = store.read(StationsSettings::section, key, numberText(fallback));
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one finite number of zero or more: "12h" stops at the h, and
    // from_chars itself would accept "inf", "nan" and "-3".
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value) || value < 0) {
        if (!text.empty())
            store.reportUnusable(StationsSettings::section, key, text, numberText(fallback));
        return fallback;
    }
    return value;
}

}  // namespace

StationsSettings StationsSettings::read(const SettingsStore& store)
{
    // The member initialisers supply the fallbacks, so each default is stated only in the header.
    StationsSettings settings;
    settings.keep = readFlag(store, "keep", settings.keep);
    settings.expireHours = readNumber(store, "expire", settings.expireHours);
    settings.ignore = store.read(section, "ignore", settings.ignore);
    settings.alertNew = readFlag(store, "alertNew", settings.alertNew);
    settings.alertRadiusKm = readNumber(store, "alertRadius", settings.alertRadiusKm);
    settings.watch = store.read(section, "watch", settings.watch);
    settings.alertDirect = readFlag(store, "alertDirect", settings.alertDirect);
    settings.alertsDuringReplay =
        readFlag(store, "alertsDuringReplay", settings.alertsDuringReplay);
    return settings;
}

void StationsSettings::write(SettingsStore& store) const
{
    store.write(section, "keep", keep ? "1" : "0");
    store.write(section, "expire", numberText(expireHours));
    store.write(section, "ignore", ignore);
    store.write(section, "alertNew", alertNew ? "1" : "0");
    store.write(section, "alertRadius", numberText(alertRadiusKm));
    store.write(section, "watch", watch);
    store.write(section, "alertDirect", alertDirect ? "1" : "0");
    store.write(section, "alertsDuringReplay", alertsDuringReplay ? "1" : "0");
}
