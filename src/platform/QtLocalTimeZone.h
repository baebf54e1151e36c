#pragma once
// The system's time zone for reading logs written on the local clock, daylight saving
// included. Remembers the offset of the last hour asked for, as a log asks hour after hour:
// use one object on one thread at a time.

#include "recording/UtcTime.h"

#include <QTimeZone>

class QtLocalTimeZone final : public LocalTimeZone {
public:
    QtLocalTimeZone();
    std::int64_t utcFromLocal(std::int64_t localMillis) const override;

private:
    QTimeZone zone_;
    mutable std::int64_t cachedHour_ = INT64_MIN;
    mutable std::int64_t cachedOffsetMillis_ = 0;
};
