/*
 * Keeps a list of callsign patterns and compares names without regard to ASCII case. The
 * constructor splits the user's text and hands each piece to add, which drops repeats, and text
 * joins the list again so that it can be split the same way later. The free functions serve other
 * callers that compare or extract callsigns.
 */
#include "stations/StationPatterns.h"

#include "base/Wildcard.h"

namespace {

char foldAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n';
}

}  // namespace

bool sameCallsign(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

StationPatterns::StationPatterns(std::string_view list)
{
    std::size_t start = 0;
    // Each round skips separators, then takes one run of other characters; trailing separators
    // leave an empty run, which is not added.
    while (start < list.size()) {
        while (start < list.size() && isSeparator(list[start]))
            ++start;
        std::size_t end = start;
        while (end < list.size() && !isSeparator(list[end]))
            ++end;
        if (end > start)
            add(list.substr(start, end - start));
        start = end;
    }
}

bool StationPatterns::matches(std::string_view source, std::string_view stationName) const
{
    // An empty source or name is skipped and not matched, so a pattern such as "*" cannot hit a
    // missing name.
    for (const std::string& pattern : patterns_)
        if ((!source.empty() && wildcardMatch(pattern, source)) ||
            (!stationName.empty() && wildcardMatch(pattern, stationName)))
            return true;
    return false;
}

std::string foldedCallsign(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = foldAscii(c);
    return folded;
}

std::string StationPatterns::text() const
{
    std::string joined;
    for (const std::string& pattern : patterns_) {
        if (!joined.empty())
            joined += ' ';
        joined += pattern;
    }
    return joined;
}

void StationPatterns::add(std::string_view pattern)
{
    // The first spelling stays: "n0call N0CALL" keeps "n0call" alone.
    for (const std::string& held : patterns_)
        if (sameCallsign(held, pattern))
            return;
    patterns_.emplace_back(pattern);
}

std::string_view sourceCallsign(std::string_view line)
{
    // The result is a view into `line`, neither trimmed nor checked for length.
    const std::size_t arrow = line.find('>');
    return arrow == std::string_view::npos ? std::string_view() : line.substr(0, arrow);
}
