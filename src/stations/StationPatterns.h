#pragma once
// Callsign patterns as the user types them: "*" stands for any run of characters, "?" for
// one, letters match without regard to (ASCII) case. Used by the ignore list and the watched
// callsigns of the alerts.

#include <string>
#include <string_view>
#include <vector>

class StationPatterns {
public:
    StationPatterns() = default;
    // Patterns separated by blanks, commas, semicolons or line ends; empty ones are dropped.
    explicit StationPatterns(std::string_view list);

    // True when any pattern matches the source callsign or, for an object or item, its name.
    bool matches(std::string_view sourceCallsign, std::string_view stationName) const;
    bool empty() const { return patterns_.empty(); }
    const std::vector<std::string>& patterns() const { return patterns_; }
    // The patterns joined by single blanks, as the settings store keeps them.
    std::string text() const;
    // Adds a pattern unless the list holds it already (compared without regard to case).
    void add(std::string_view pattern);

private:
    std::vector<std::string> patterns_;
};

// Two callsigns or names equal without regard to (ASCII) case.
bool sameCallsign(std::string_view a, std::string_view b);
// The name with its (ASCII) letters in upper case, as a key for sameCallsign.
std::string foldedCallsign(std::string_view name);

// The source callsign of a line SOURCE>DEST,PATH:INFORMATION; empty when it has no ">".
std::string_view sourceCallsign(std::string_view line);
