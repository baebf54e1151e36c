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

// A "U" frame in AGWPE's own form for that monitor header and information field.
inline std::string monitoredFrame(std::string_view header, std::string_view information)
{
    return agwpeFrame('U', agwpeMonitorText(header, information));
}

// A "U" frame in AGWPE's own form from `source` to APRS, without digipeaters.
inline std::string monitoredFrameFrom(std::string_view source, std::string_view information)
{
    std::string header(source);
    header += " To APRS <UI pid=F0 Len=" + std::to_string(information.size()) + " >[12:00:00]";
    return monitoredFrame(header, information);
}

// A "U" frame as Dire Wolf sends it: from `source` to APRS via WIDE2-1, one CR after the
// information field, the calls in the header too.
inline std::string direWolfMonitoredFrame(std::string_view source, std::string_view information)
{
    std::string text = " 1:Fm ";
    text += source;
    text += " To APRS Via WIDE2-1 <UI pid=F0 Len=" + std::to_string(information.size()) +
            " PF=0 >[12:00:00]\r";
    text += information;
    text += '\r';
    text += '\0';
    return agwpeFrame('U', text, source, "APRS");
}
