#pragma once

// The current moment as date values (days since 1899-12-30, whole seconds).
// Injected so that nothing in the core reads the system clock by itself.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double nowLocal() const = 0;
    virtual double nowUtc() const = 0;
};

// The system clock, local time through the C library's time zone.
class SystemClock final : public Clock {
public:
    double nowLocal() const override;
    double nowUtc() const override;
};
