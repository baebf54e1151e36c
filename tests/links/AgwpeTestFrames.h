#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Builds one AGWPE frame as an engine sends it: header fields, data length, data.
inline std::string agwpeFrame(char kind, std::string_view data, std::string_view callFrom = "",
                              std::string_view callTo = "", std::uint32_t port = 0)
{
    std::string frame(36, '\0');
    for (int i = 0; i < 4; ++i)
        frame[static_cast<std::size_t>(i)] = static_cast<char>((port >> (8 * i)) & 0xff);
    frame[4] = kind;
    frame.replace(8, callFrom.size(), callFrom);
    frame.replace(18, callTo.size(), callTo);
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i)
        frame[28 + static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xff);
    frame += data;
    return frame;
}

// A monitor text in AGWPE's own form: header line, CR, information field, CR CR, NUL.
inline std::string agwpeMonitorText(std::string_view header, std::string_view information)
{
    std::string text = " 1:Fm ";
    text += header;
    text += '\r';
    text += information;
    text += "\r\r";
    text += '\0';
    return text;
}
