/*
 * Derives the bias from Qt's standard-time offset in seconds east of UTC: 19800 becomes -330.
 */
#include "platform/TimeZoneBias.h"

#include <QDateTime>
#include <QTimeZone>

std::int32_t timeZoneBiasAt(const QTimeZone& zone, const QDateTime& momentUtc)
{
    return -zone.standardTimeOffset(momentUtc) / 60;
}

std::int32_t systemTimeZoneBias()
{
    return timeZoneBiasAt(QTimeZone::systemTimeZone(), QDateTime::currentDateTimeUtc());
}
