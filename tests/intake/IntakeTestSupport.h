#pragma once
// Shared by the intake tests: a clock that stands still, and CivilTime in failure messages.

#include "intake/Clock.h"
#include "intake/DateValue.h"

#include <ostream>

inline void PrintTo(const CivilTime& t, std::ostream* out)
{
    *out << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':'
         << t.second;
}

// 2003-12-14 13:42:07 local; UTC is local + bias.
class FixedClock final : public Clock {
public:
    explicit FixedClock(double local = dateValueFromCivil({2003, 12, 14, 13, 42, 7}),
                        int biasMinutes = 300)
        : local_(local), biasMinutes_(biasMinutes)
    {
    }
    double nowLocal() const override { return local_; }
    double nowUtc() const override { return local_ + biasMinutes_ / 1440.0; }
    void set(double local) { local_ = local; }

private:
    double local_;
    int biasMinutes_;
};
