/*
 * Cuts the length to whole seconds once and takes hours, minutes and seconds from that one
 * integer.
 */
#include "base/DurationText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

void appendNumber(std::string& text, std::uint64_t value, int leastDigits)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    for (auto width = end.ptr - digits; width < leastDigits; ++width)
        text += '0';
    text.append(digits, end.ptr);
}

}  // namespace

std::string durationText(double seconds)
{
    // Beyond this the whole seconds no longer fit; no media is that long.
    constexpr double longest = 1e15;
    // Range and finiteness are settled before the cast, since converting a double that does not
    // fit is undefined. 3723.9 becomes 3723, shown as 1:02:03.
    const std::uint64_t whole =
        std::isfinite(seconds) && seconds > 0 ? std::uint64_t(std::min(seconds, longest)) : 0;
    std::string text;
    appendNumber(text, whole / 3600, 1);
    text += ':';
    appendNumber(text, whole / 60 % 60, 2);
    text += ':';
    appendNumber(text, whole % 60, 2);
    return text;
}
