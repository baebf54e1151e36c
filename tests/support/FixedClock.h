#pragma once
// A clock that stands still at a chosen local moment, with UTC = local + bias.

#include "base/Clock.h"
#include "base/DateValue.h"

#include <ostream>

inline void PrintTo(const CivilTime& t, std::ostream* out)
{
    *out << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':'
         << t.second;
}

class FixedClock final : public Clock {
public:
    // 2003-12-14 13:42:07 local.
    static double defaultLocal() { return dateValueFromCivil({2003, 12, 14, 13, 42, 7}); }

    explicit FixedClock(double localMoment = defaultLocal(), int biasMinutes = 300)
        : local(localMoment),
          utc(localMoment + biasMinutes / 1440.0)
    { }
    double nowLocal() const override { return local; }
    double nowUtc() const override { return utc; }
    // Moves both clocks to `localMoment`, keeping the bias.
    void set(double localMoment)
    {
        utc += localMoment - local;
        local = localMoment;
    }

    double local;
    double utc;
};
