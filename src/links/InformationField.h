#pragma once
// What every link does to a packet's information field before the line is handed on: CR and
// LF at its end go. A TNC and APRS-IS end their lines there and an AGWPE engine adds CRs after
// the field, so only without them does the same packet give the same line on every link.

#include <string_view>

constexpr std::string_view withoutTrailingLineEnds(std::string_view information)
{
    while (!information.empty() && (information.back() == '\r' || information.back() == '\n'))
        information.remove_suffix(1);
    return information;
}
