#pragma once
// Moments as milliseconds since 1970-01-01 00:00 UTC, the proleptic Gregorian calendar, no
// leap seconds: the form log files and video metadata use. Civil fields here are plain
// numbers; which zone they are in is the caller's knowledge.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct CivilMoment {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// False for a month, day, hour, minute, second or millisecond out of its range
// (February 29 only in leap years; no leap second).
bool isValidCivil(const CivilMoment& civil);
// The civil fields read as UTC.
std::int64_t millisFromCivil(const CivilMoment& civil);
CivilMoment civilFromMillis(std::int64_t millis);

// A moment written at the start of a text: "2026-12-31T12:00:00Z", "2026-12-31 12:00:00.654"
// or "20261231120000", with any fraction after the seconds of the first two and an optional
// zone ("Z", "+01:00", "-0500") after the first. Nothing is read past the moment.
struct WrittenMoment {
    CivilMoment civil;
    std::optional<int> minutesEastOfUtc;  // when the text named its zone
    std::size_t length = 0;               // characters read
};
std::optional<WrittenMoment> readMoment(std::string_view text);

// True for moments in the years 0000 to 9999, the ones isoUtcText writes and parseIsoUtc
// reads back.
bool isWritableMoment(std::int64_t millis);

// "2026-12-31T12:00:00Z", with ".123" before the Z when the moment has milliseconds.
std::string isoUtcText(std::int64_t millis);
// Reads isoUtcText's form (also with a fraction of any length and an offset "+01:00" in
// place of the Z); nothing before or after it, and the zone must be named.
std::optional<std::int64_t> parseIsoUtc(std::string_view text);

// Turns civil fields on the local clock into UTC. Injected: the core reads no system zone.
class LocalTimeZone {
public:
    virtual ~LocalTimeZone() = default;
    // `localMillis` holds the local civil fields as if they were UTC.
    virtual std::int64_t utcFromLocal(std::int64_t localMillis) const = 0;
};

// A zone that is always `minutesEastOfUtc` ahead of UTC (Berlin in winter: 60).
class FixedOffsetZone final : public LocalTimeZone {
public:
    explicit FixedOffsetZone(int minutesEastOfUtc) : minutes_(minutesEastOfUtc) { }
    std::int64_t utcFromLocal(std::int64_t localMillis) const override
    {
        return localMillis - std::int64_t{minutes_} * 60000;
    }

private:
    int minutes_;
};
