/*
 * Converts between millisecond moments and calendar fields, and writes and reads moments as text.
 * Counting days is left to daysFromCivil and civilFromDays; the code here handles the time of day
 * around them. Reading goes through readMoment, which takes a moment from the start of a text and
 * reports how far it got; parseIsoUtc builds on it by demanding the whole text and a named zone.
 * readMoment returns a moment only after isValidCivil accepts its fields, because millisFromCivil
 * checks nothing itself.
 */
#include "recording/UtcTime.h"

#include "base/DateValue.h"

namespace {

constexpr std::int64_t millisPerDay = 86'400'000;

bool isLeapYear(int year)
{
    // 1900 is no leap year (divisible by 100 but not by 400); 2000 is one, and so is year 0.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12. isValidCivil tests the month first, and its
// && stops before this call when the month is out of range.
int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

std::string padded(std::int64_t value, std::size_t width)
{
    std::string text = std::to_string(value);
    return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

// Exactly `count` digits at `at`; advances `at`.
bool readDigits(std::string_view text, std::size_t& at, std::size_t count, int& value)
{
    // On failure `at` stays where it was, though `value` may already be overwritten.
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

}  // namespace

bool isValidCivil(const CivilMoment& civil)
{
    return civil.month >= 1 && civil.month <= 12 && civil.day >= 1 &&
           civil.day <= daysInMonth(civil.year, civil.month) && civil.hour >= 0 &&
           civil.hour <= 23 && civil.minute >= 0 && civil.minute <= 59 && civil.second >= 0 &&
           civil.second <= 59 && civil.millisecond >= 0 && civil.millisecond <= 999;
}

std::int64_t millisFromCivil(const CivilMoment& civil)
{
    const std::int64_t days = daysFromCivil(civil.year, civil.month, civil.day);
    // The widened hour makes the time-of-day sum 64-bit. 1970-01-02 00:00:01.005 gives 86,400,000
    // + 1000 + 5 = 86,401,005.
    return days * millisPerDay +
           ((std::int64_t{civil.hour} * 60 + civil.minute) * 60 + civil.second) * 1000 +
           civil.millisecond;
}

CivilMoment civilFromMillis(std::int64_t millis)
{
    std::int64_t days = millis / millisPerDay;
    std::int64_t inDay = millis % millisPerDay;
    // Division rounds toward zero, so a moment before 1970 leaves a negative remainder that must
    // be borrowed from the day. For -1: day 0, remainder -1 becomes day -1, remainder 86,399,999,
    // which is 1969-12-31 23:59:59.999.
    if (inDay < 0) {
        inDay += millisPerDay;
        --days;
    }
    CivilMoment civil;
    civilFromDays(days, civil.year, civil.month, civil.day);
    civil.hour = static_cast<int>(inDay / 3'600'000);
    civil.minute = static_cast<int>(inDay / 60'000 % 60);
    civil.second = static_cast<int>(inDay / 1000 % 60);
    civil.millisecond = static_cast<int>(inDay % 1000);
    return civil;
}

bool isWritableMoment(std::int64_t millis)
{
    static const std::int64_t earliest = millisFromCivil({0, 1, 1, 0, 0, 0, 0});
    static const std::int64_t latest = millisFromCivil({9999, 12, 31, 23, 59, 59, 999});
    return millis >= earliest && millis <= latest;
}

// Callers check isWritableMoment first where the text must be readable again: a year of 10000
// would take five digits, which readMoment refuses.
std::string isoUtcText(std::int64_t millis)
{
    const CivilMoment c = civilFromMillis(millis);
    std::string text = padded(c.year, 4) + "-" + padded(c.month, 2) + "-" + padded(c.day, 2) + "T" +
                       padded(c.hour, 2) + ":" + padded(c.minute, 2) + ":" + padded(c.second, 2);
    if (c.millisecond != 0)
        text += "." + padded(c.millisecond, 3);
    return text + "Z";
}

std::optional<WrittenMoment> readMoment(std::string_view text)
{
    WrittenMoment moment;
    CivilMoment& c = moment.civil;
    std::size_t at = 0;
    // Moves on only when the character matches, so a failed try can be followed by another at the
    // same place.
    const auto expect = [&](char wanted) {
        if (at < text.size() && text[at] == wanted) {
            ++at;
            return true;
        }
        return false;
    };
    if (!readDigits(text, at, 4, c.year))
        return std::nullopt;
    bool separated = false;
    if (expect('-')) {
        separated = true;
        if (!readDigits(text, at, 2, c.month) || !expect('-') || !readDigits(text, at, 2, c.day))
            return std::nullopt;
        const bool isoForm = expect('T');
        if (!isoForm && !expect(' '))
            return std::nullopt;
        if (!readDigits(text, at, 2, c.hour) || !expect(':') ||
            !readDigits(text, at, 2, c.minute) || !expect(':') ||
            !readDigits(text, at, 2, c.second))
            return std::nullopt;
        if (expect('.')) {
            // Digits after the third add nothing because the scale has reached 0: ".6547" gives
            // 600 + 50 + 4 = 654, cut and not rounded, while ".5" gives 500.
            int scale = 100;
            const std::size_t first = at;
            for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
                c.millisecond += (text[at] - '0') * scale;
            if (at == first)
                return std::nullopt;
        }
        // A zone is looked for only after the "T" form. Without one the offset stays empty and the
        // moment is still returned.
        if (isoForm) {
            if (expect('Z')) {
                moment.minutesEastOfUtc = 0;
            } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
                const int sign = text[at++] == '-' ? -1 : 1;
                int hours = 0;
                int minutes = 0;
                if (!readDigits(text, at, 2, hours))
                    return std::nullopt;
                // The result is ignored on purpose of the format: both "+01:00" and "+0100" are
                // read.
                expect(':');
                if (!readDigits(text, at, 2, minutes) || hours > 23 || minutes > 59)
                    return std::nullopt;
                moment.minutesEastOfUtc = sign * (hours * 60 + minutes);
            }
        }
    } else if (!readDigits(text, at, 2, c.month) || !readDigits(text, at, 2, c.day) ||
               !readDigits(text, at, 2, c.hour) || !readDigits(text, at, 2, c.minute) ||
               !readDigits(text, at, 2, c.second)) {
        return std::nullopt;
    }
    // A longer run of digits is some other number, not this moment.
    if (!separated && at < text.size() && text[at] >= '0' && text[at] <= '9')
        return std::nullopt;
    if (!isValidCivil(c))
        return std::nullopt;
    moment.length = at;
    return moment;
}

std::optional<std::int64_t> parseIsoUtc(std::string_view text)
{
    const std::optional<WrittenMoment> moment = readMoment(text);
    if (!moment || moment->length != text.size() || !moment->minutesEastOfUtc ||
        text.find('T') == std::string_view::npos)
        return std::nullopt;
    // Local time east of UTC is ahead of it, so the offset is taken off: 12:00 at "+01:00" is
    // 11:00 UTC.
    return millisFromCivil(moment->civil) - std::int64_t{*moment->minutesEastOfUtc} * 60000;
}
