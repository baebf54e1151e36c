#pragma once

#include <string_view>

// How a radio link stands, as the status bar shows it in one word: switched off by the user,
// switched on and working, or switched on but its engine or device is not reachable (a refused
// or lost connection, a port that vanished).
enum class LinkCondition { Off, On, Lost };

constexpr std::string_view linkConditionWord(LinkCondition condition)
{
    switch (condition) {
    case LinkCondition::On:
        return "on";
    case LinkCondition::Lost:
        return "lost";
    case LinkCondition::Off:
        break;
    }
    return "off";
}
