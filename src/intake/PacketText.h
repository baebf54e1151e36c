#pragma once
// The packet a received line holds: unwanted bytes (control characters, bytes above 127)
// at the very start skipped, the text cut at the next unwanted byte. Codes 28 to 31 and 127
// are data in Mic-E packets and stay.

#include <string_view>

inline bool endsPacketText(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code < 28 || code > 127;
}

inline std::string_view packetText(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && endsPacketText(line[start]))
        ++start;
    std::size_t cut = start;
    while (cut < line.size() && !endsPacketText(line[cut]))
        ++cut;
    return line.substr(start, cut - start);
}
