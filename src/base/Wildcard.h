#pragma once
// Callsign patterns as users type them: "*" stands for any run of characters, "?" for one,
// letters match without regard to (ASCII) case, and the pattern must match the whole text.

#include <string_view>

bool wildcardMatch(std::string_view pattern, std::string_view text);
