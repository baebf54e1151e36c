/*
 * Turns local wall-clock milliseconds into UTC by asking Qt for the zone's offset at the start of
 * the clock hour and subtracting it.
 */
#include "platform/QtLocalTimeZone.h"

#include <QDateTime>

namespace {

constexpr std::int64_t millisPerHour = 3'600'000;

}  // namespace

QtLocalTimeZone::QtLocalTimeZone() : zone_(QTimeZone::systemTimeZone())
{ }

std::int64_t QtLocalTimeZone::utcFromLocal(std::int64_t localMillis) const
{
    // Rounds down before 1970 too: -1 gives hour -1, where plain division would give 0.
    const std::int64_t hour =
        localMillis >= 0 ? localMillis / millisPerHour : (localMillis + 1) / millisPerHour - 1;
    if (hour != cachedHour_) {
        const QDateTime written = QDateTime::fromMSecsSinceEpoch(hour * millisPerHour, Qt::UTC);
        // The same civil fields on the system's clock.
        const QDateTime local(written.date(), written.time(), zone_);
        // Positive east of Greenwich: 3,600,000 at UTC+1.
        cachedOffsetMillis_ = hour * millisPerHour - local.toMSecsSinceEpoch();
        cachedHour_ = hour;
    }
    return localMillis - cachedOffsetMillis_;
}
