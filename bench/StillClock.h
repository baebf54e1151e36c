#pragma once
// A clock that never moves, so every run of a benchmark writes the same texts.

#include "base/Clock.h"

class StillClock final : public Clock {
public:
    double nowLocal() const override { return 37969.6125; }
    double nowUtc() const override { return 37969.6125; }
};
