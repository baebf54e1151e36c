/*
 * Checks each heard station against the configured rules and joins the reasons that apply into one
 * alert. configure and setHome supply the rules and the home point; consider then tests them and
 * applies the quiet time kept per station in lastAlert_. That map survives a new configure call,
 * so changing the rules does not end a running quiet time.
 */
#include "stations/StationAlerts.h"

#include "base/GreatCircle.h"
#include "base/NumberText.h"
#include "intake/StationRecord.h"
#include "stations/StationsSettings.h"

#include <cmath>
#include <numbers>

namespace {

void addReason(std::string& reasons, const std::string& reason)
{
    if (!reasons.empty())
        reasons += ", ";
    reasons += reason;
}

}  // namespace

bool heardDirect(std::string_view line, std::string_view datasource)
{
    if (datasource == "APRS-IS")
        return false;
    const std::size_t arrow = line.find('>');
    const std::size_t colon = line.find(':');
    if (arrow == std::string_view::npos || colon == std::string_view::npos || colon < arrow)
        return false;
    const std::string_view header = line.substr(arrow + 1, colon - arrow - 1);
    const std::size_t comma = header.find(',');
    if (comma == std::string_view::npos)
        return true;
    // Only what follows the first comma is examined, so the destination is not taken for a path
    // element. "WIDE1-1*" means a relay was used, while an unmarked "WIDE2-1" still counts as
    // direct.
    std::string_view path = header.substr(comma + 1);
    while (!path.empty()) {
        const std::size_t next = path.find(',');
        const std::string_view element = path.substr(0, next);
        if (!element.empty() && element.back() == '*')
            return false;
        if (element.size() == 3 && element[0] == 'q' && element[1] == 'A')
            return false;
        if (element == "TCPIP" || element == "TCPXX")
            return false;
        path = next == std::string_view::npos ? std::string_view() : path.substr(next + 1);
    }
    return true;
}

void StationAlerts::configure(const StationsSettings& settings)
{
    alertNew_ = settings.alertNew;
    radiusKm_ = settings.alertRadiusKm;
    alertDirect_ = settings.alertDirect;
    watch_ = StationPatterns(settings.watch);
}

bool StationAlerts::anyRule() const
{
    return alertNew_ || radiusKm_ > 0 || alertDirect_ || !watch_.empty();
}

std::optional<StationAlert> StationAlerts::consider(const StationHeard& heard, double nowUtc)
{
    std::string reasons;
    if (!watch_.empty() && watch_.matches(sourceCallsign(heard.line), heard.name))
        addReason(reasons, "watched callsign");
    if (alertNew_ && heard.isNew)
        addReason(reasons, "new station");
    // Without a home point the radius rule stays silent, even with a radius set.
    if (radiusKm_ > 0 && home_) {
        const double distance =
            distanceKm(home_->latitude, home_->longitude, heard.latitude, heard.longitude);
        if (distance <= radiusKm_)
            addReason(reasons,
                      "within " + numberText(std::round(distance * 10) / 10) + " km of home");
    }
    if (alertDirect_ && heardDirect(heard.line, heard.datasource))
        addReason(reasons, "heard direct");
    if (reasons.empty())
        return std::nullopt;

    // Entries whose quiet time is over no longer hold anything back, so dropping them changes no
    // outcome. The map can still pass 4096 when more stations alerted recently.
    if (lastAlert_.size() >= 4096)
        std::erase_if(lastAlert_, [&](const auto& entry) {
            return std::round((nowUtc - entry.second) * 86400) >= std::round(quietDays * 86400);
        });
    const auto [last, first] = lastAlert_.try_emplace(foldedStationName(heard.name), nowUtc);
    if (!first) {
        // Day numbers are fractions, so a gap of exactly ten minutes may come out a hair under 600
        // seconds; rounding to whole seconds lets it count as 600. A suppressed alert leaves the
        // stored moment alone, so frequent beacons do not extend the quiet time.
        if (std::round((nowUtc - last->second) * 86400) < std::round(quietDays * 86400))
            return std::nullopt;
        last->second = nowUtc;
    }
    return StationAlert{nowUtc, heard.name, std::move(reasons)};
}
