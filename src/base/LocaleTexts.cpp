/*
 * Builds US English texts: numbers go straight through numberText, while dates are split by
 * civilFromDateValue and joined field by field.
 */
#include "base/LocaleTexts.h"

#include "base/DateValue.h"
#include "base/NumberText.h"

#include <charconv>

namespace {

void appendNumber(std::string& text, int value, int minimumDigits)
{
    // Holds the longest 32-bit int, "-2147483648" with 11 characters, so the conversion cannot run
    // out of room.
    char buffer[12];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    const auto length = static_cast<int>(end - buffer);
    if (length < minimumDigits)
        text.append(static_cast<std::size_t>(minimumDigits - length), '0');
    text.append(buffer, end);
}

}  // namespace

std::string EnglishUsLocaleTexts::generalNumber(double value) const
{
    return numberText(value);
}

std::string EnglishUsLocaleTexts::generalDate(double dateValue) const
{
    const CivilTime time = civilFromDateValue(dateValue);
    std::string text;
    appendNumber(text, time.month, 1);
    text += '/';
    appendNumber(text, time.day, 1);
    text += '/';
    appendNumber(text, time.year, 4);
    // The fields are already rounded, so a value less than half a second from midnight also shows
    // the date alone.
    if (time.hour == 0 && time.minute == 0 && time.second == 0)
        return text;
    text += ' ';
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
    appendNumber(text, hour12, 1);
    text += ':';
    appendNumber(text, time.minute, 2);
    text += ':';
    appendNumber(text, time.second, 2);
    text += time.hour < 12 ? " AM" : " PM";
    return text;
}
