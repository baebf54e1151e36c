#pragma once

#include <cstdint>

class QDateTime;
class QTimeZone;

// The standard-time bias of a zone in minutes, UTC = local time + bias: -60 for Berlin in
// January and in July alike, 300 for New York, -330 for Kolkata. Daylight saving is never added.
std::int32_t timeZoneBiasAt(const QTimeZone& zone, const QDateTime& momentUtc);

// The bias of the system's time zone now.
std::int32_t systemTimeZoneBias();
